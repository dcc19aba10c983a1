/*
 * Turns JSON into checked animation clips and back, samples a track's curves at a given time, and
 * keeps clips loaded by name. Reading does the checking: read_keys refuses key times outside the
 * clip or out of order, and sampling leans on that order for its binary search. Both samplers go
 * through find_span, which picks two keys and the share between them. Errors are LoadErrors that
 * gain their place in the data on the way up, and the library puts the file's path in front.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/data/asset_name.h"

namespace engine {

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw LoadError(where + ": " + what);
}

std::string number_text(float v) {
  std::string s = std::to_string(v);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Reads [[t, x, y, z], ...] into times and vectors. The name of a faulty key
// is put together only when there is one: a figure's clips hold thousands.
void read_keys(JsonView list, float length, const std::string& where, std::vector<float>& times,
               std::vector<Vec3>& values) {
  if (!list.is_array()) fail(where, "expected a list of [time, x, y, z] keys");
  const std::size_t n = list.size();
  times.reserve(times.size() + n);
  values.reserve(values.size() + n);
  std::size_t i = 0;
  // Holds i by reference, so the text names the key the loop has reached when it is called.
  auto key_where = [&] { return where + "[" + std::to_string(i) + "]"; };
  for (const JsonView key : list) {
    // Exactly four entries are let through, which keeps v[k++] below within its array.
    if (!key.is_array() || key.size() != 4) fail(key_where(), "expected [time, x, y, z]");
    float v[4];
    std::size_t k = 0;
    for (const JsonView number : key) {
      try {
        v[k++] = detail::read_float(number);
      } catch (const LoadError& e) {
        fail(key_where(), e.what());
      }
    }
    if (v[0] < 0 || v[0] > length)
      fail(key_where(),
           "time " + number_text(v[0]) + " is outside the clip's 0.." + number_text(length));
    // Equal times are refused as well, so two neighbouring keys have a gap above zero to divide
    // by.
    if (!times.empty() && !(v[0] > times.back()))
      fail(key_where(), "time " + number_text(v[0]) + " is not after " + number_text(times.back()));
    times.push_back(v[0]);
    values.emplace_back(v[1], v[2], v[3]);
    ++i;
  }
}

// Where `time` falls among `times`: the key before it, the key after it and
// the share of the way between them. A looping clip joins its last key to
// its first across the cycle's end.
struct Span {
  // a == b means that one key is held and nothing is blended.
  std::size_t a = 0, b = 0;
  float t = 0;
};

// Needs at least one key, and times in increasing order; the samplers return before this call when
// a curve is empty.
Span find_span(const std::vector<float>& times, float time, float length, bool loop) {
  const std::size_t n = times.size();
  if (n == 1) return {0, 0, 0};
  if (loop) {
    // fmod keeps the sign of its first argument: with length 1, time -0.25 stays -0.25 and the
    // next line makes it 0.75.
    time = std::fmod(time, length);
    if (time < 0) time += length;
  } else {
    time = std::clamp(time, 0.0f, length);
  }
  if (time < times.front() || time >= times.back()) {
    if (!loop) return time < times.front() ? Span{0, 0, 0} : Span{n - 1, n - 1, 0};
    // Keys at 0.2 and 0.8 in a clip of length 1 leave a gap of 0.4 across the cycle's end. Time
    // 0.9 is 0.1 into it (t = 0.25), time 0.1 is 0.3 into it (t = 0.75). The gap is 0 when keys
    // sit at both 0 and length; a tiny negative time can round up to length and still get here.
    const float gap = times.front() + length - times.back();
    float into = time >= times.back() ? time - times.back() : time + length - times.back();
    return {n - 1, 0, gap > 0 ? std::clamp(into / gap, 0.0f, 1.0f) : 0.0f};
  }
  // The first key later than time. As time is in [front, back) here, b is at least 1 and at most n
  // - 1. With keys 0, 0.5 and 1, time 0.5 gives b = 2, a = 1 and t = 0.
  const std::size_t b =
      static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
  const std::size_t a = b - 1;
  const float gap = times[b] - times[a];
  return {a, b, gap > 0 ? (time - times[a]) / gap : 0.0f};
}

Json keys_json(const std::vector<float>& times, const std::vector<Vec3>& values) {
  Json list = Json::array();
  for (std::size_t i = 0; i < times.size(); ++i)
    list.push_back(Json::array({times[i], values[i].x, values[i].y, values[i].z}));
  return list;
}

}  // namespace

bool AnimationClip::sample_rotation(const ClipTrack& track, float time, Quat& out) const {
  // out is left as it was when the curve has no keys.
  if (track.rotations.empty()) return false;
  const Span s = find_span(track.rotation_times, time, length, loop);
  out = s.a == s.b ? track.rotations[s.a] : slerp(track.rotations[s.a], track.rotations[s.b], s.t);
  return true;
}

bool AnimationClip::sample_position(const ClipTrack& track, float time, Vec3& out) const {
  if (track.positions.empty()) return false;
  const Span s = find_span(track.position_times, time, length, loop);
  // When a == b the difference is zero, so a held key needs no case of its own.
  out = track.positions[s.a] + (track.positions[s.b] - track.positions[s.a]) * s.t;
  return true;
}

AnimationClip read_animation_clip(JsonView j) {
  if (!j.is_object()) fail("clip", "expected an object, got " + detail::json_type_name(j));
  // Unknown keys are errors, so a misspelt optional one does not quietly leave its default in
  // force.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "length" && it.key() != "loop" && it.key() != "tracks")
      fail("clip", "unknown key \"" + std::string(it.key()) + "\"");
  AnimationClip clip;
  // Settled before the tracks, wherever it stands in the object, because read_keys checks key
  // times against it.
  if (j.contains("length")) {
    try {
      clip.length = detail::read_float(j["length"]);
    } catch (const LoadError& e) {
      fail("length", e.what());
    }
    if (!(clip.length > 0) || !std::isfinite(clip.length)) fail("length", "must be greater than 0");
  }
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) fail("loop", "expected true or false");
    clip.loop = j["loop"].get<bool>();
  }
  if (!j.contains("tracks") || !j["tracks"].is_array()) fail("tracks", "expected a list");
  const JsonView tracks = j["tracks"];
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    std::string where = "tracks[" + std::to_string(i) + "]";
    const JsonView t = tracks[i];
    if (!t.is_object()) fail(where, "expected an object");
    for (auto it = t.begin(); it != t.end(); ++it)
      if (it.key() != "path" && it.key() != "rotation" && it.key() != "position")
        fail(where, "unknown key \"" + std::string(it.key()) + "\"");
    if (!t.contains("path") || !t["path"].is_string() || t["path"].get<std::string>().empty())
      fail(where + ".path", "expected an object path");
    ClipTrack track;
    track.path = t["path"].get<std::string>();
    where += " \"" + track.path + "\"";
    // One track per path, so no two tracks of a clip compete for the same part.
    for (const ClipTrack& other : clip.tracks)
      if (other.path == track.path) fail(where, "the path has a track already");
    if (t.contains("rotation")) {
      std::vector<Vec3> euler;
      read_keys(t["rotation"], clip.length, where + ".rotation", track.rotation_times, euler);
      // Converted once at loading; one quaternion per key keeps rotations and rotation_times the
      // same length, as the shared indexes of Span require.
      for (const Vec3& e : euler) track.rotations.push_back(quat_from_euler(e));
    }
    if (t.contains("position"))
      read_keys(t["position"], clip.length, where + ".position", track.position_times,
                track.positions);
    clip.tracks.push_back(std::move(track));
  }
  return clip;
}

// Curves without keys are left out. Rotations go back to Euler angles, which may differ from those
// read in although they describe the same turn.
Json write_animation_clip(const AnimationClip& clip) {
  Json tracks = Json::array();
  for (const ClipTrack& t : clip.tracks) {
    Json tj = {{"path", t.path}};
    if (!t.rotations.empty()) {
      std::vector<Vec3> euler;
      for (const Quat& q : t.rotations) euler.push_back(euler_from_quat(q));
      tj["rotation"] = keys_json(t.rotation_times, euler);
    }
    if (!t.positions.empty()) tj["position"] = keys_json(t.position_times, t.positions);
    tracks.push_back(tj);
  }
  return Json{{"length", clip.length}, {"loop", clip.loop}, {"tracks", tracks}};
}

AnimationClipLibrary::AnimationClipLibrary(Engine& engine)
    : folder_(engine.assets_dir() / "anim") {}

std::shared_ptr<const AnimationClip> AnimationClipLibrary::get(const std::string& name) {
  // Only names that passed the checks below are ever stored, so a hit needs no second check.
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  if (!is_plain_asset_name(name)) throw LoadError("clip name \"" + name + "\" is not a plain name");
  const std::filesystem::path file = folder_ / (name + ".json");
  // The error_code overloads keep file system trouble from throwing an exception of another type.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    throw LoadError("no clip \"" + name + "\" (" + file.string() + ")");
  // A file straight in the folder that is no link lies inside it; only
  // the rest need their real paths worked out, which costs a look at every
  // folder on the way.
  const bool plainly_inside =
      name.find('/') == std::string::npos && !std::filesystem::is_symlink(file, ec) && !ec;
  if (!plainly_inside && !real_path_inside(file, folder_))
    throw LoadError("clip \"" + name + "\" (" + file.string() + ") leads outside the clips folder");
  // Read where it lies in the parsed file: the clip keeps its own copy of
  // every number it needs.
  const JsonDocument doc = read_json_document(file, kClipFileLimits);
  std::shared_ptr<const AnimationClip> clip;
  try {
    clip = std::make_shared<const AnimationClip>(read_animation_clip(doc.root()));
  } catch (const LoadError& e) {
    throw LoadError(file.string() + ": " + e.what());
  }
  // Stored only after a full success, so a faulty file is tried again at the next call. Later
  // callers share this same clip.
  clips_[name] = clip;
  return clip;
}

}  // namespace engine
