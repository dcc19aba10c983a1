/*
 * Turns WAV bytes into float samples and resolves the clip names in scene files. load_wav() reads
 * the file and hands its bytes to decode_wav(), which walks the whole chunk list, then checks the
 * format, then converts the samples. Problems with a file are thrown as AudioFileError, while the
 * scene codec looks names up in the Audio service's clip library and reports a miss as LoadError.
 */
#include "platform/audio/audio_clip.h"

#include <cstring>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/data/data_file.h"

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Built byte by byte, low byte first, so neither the host's byte order nor the pointer's alignment
// matters: 0x34 0x12 gives 0x1234.
std::uint16_t read_u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t read_u32(const std::uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// decode_wav() relies on this not returning: the code after each check takes the check as passed.
[[noreturn]] void fail(const std::string& label, const std::string& what) {
  throw AudioFileError(label + ": " + what);
}

std::string describe_format(std::uint16_t tag, std::uint16_t bits) {
  if (tag == kFormatPcm) return std::to_string(bits) + "-bit PCM";
  if (tag == kFormatFloat) return std::to_string(bits) + "-bit float";
  return "format tag " + std::to_string(tag);
}

}  // namespace

ClipPtr decode_wav(std::span<const std::uint8_t> bytes, std::string clip_name,
                   const std::string& label) {
  const std::size_t n = bytes.size();
  const std::uint8_t* b = bytes.data();
  // The length test comes first so that the compares stay inside the buffer. The size field in
  // bytes 4 to 7 is not looked at.
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    fail(label, "not a WAV file (no RIFF/WAVE header)");

  bool have_fmt = false;
  std::uint16_t tag = 0, channels = 0, block_align = 0, bits = 0;
  std::uint32_t rate = 0;
  const std::uint8_t* data = nullptr;
  std::size_t data_size = 0;

  // Chunks follow the 12-byte header, each padded to an even length.
  std::size_t at = 12;
  // Fewer than 8 bytes left cannot hold a chunk header, so such a tail is ignored.
  while (at + 8 <= n) {
    const std::uint8_t* chunk = b + at;
    const std::uint32_t size = read_u32(chunk + 4);
    const std::size_t body = at + 8;
    // The loop condition gives body <= n, so the subtraction cannot wrap, whereas a sum of body
    // and a huge claimed size might.
    if (size > n - body) {
      // A data chunk cut short is a truncated file; other chunks we do not
      // need are only fatal when they hide the data.
      fail(label, std::string("truncated file (the \"") + std::string(chunk, chunk + 4) +
                      "\" chunk claims " + std::to_string(size) + " bytes, " +
                      std::to_string(n - body) + " remain)");
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) fail(label, "format chunk too short");
      const std::uint8_t* f = b + body;
      tag = read_u16(f);
      channels = read_u16(f + 2);
      rate = read_u32(f + 4);
      block_align = read_u16(f + 12);
      bits = read_u16(f + 14);
      if (tag == kFormatExtensible) {
        // The real format is the first two bytes of the sub-format GUID.
        if (size < 40) fail(label, "extensible format chunk too short");
        tag = read_u16(f + 24);
      }
      have_fmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Only noted here, because the format chunk may come later. A second data chunk would
      // replace the first.
      data = b + body;
      data_size = size;
    }
    // A 5-byte chunk whose body starts at 20 puts the next header at 20 + 5 + 1 = 26. If the last
    // chunk lacks its pad byte, `at` passes n and the loop ends.
    at = body + size + (size & 1u);
  }
  if (!have_fmt) fail(label, "no format chunk");
  if (!data) fail(label, "no data chunk");
  const bool pcm16 = tag == kFormatPcm && bits == 16;
  const bool float32 = tag == kFormatFloat && bits == 32;
  if (!pcm16 && !float32)
    fail(label, "unsupported sample format " + describe_format(tag, bits) +
                    " (only 16-bit PCM and 32-bit float are read)");
  if (channels < 1 || channels > 8)
    fail(label, "unsupported channel count " + std::to_string(channels));
  if (rate < 1000 || rate > 384000) fail(label, "unsupported sample rate " + std::to_string(rate));
  // Stereo 16-bit needs 2 * 2 = 4. With the checks above, this also makes block_align non-zero for
  // the division below.
  if (block_align != channels * (bits / 8))
    fail(label, "inconsistent block size " + std::to_string(block_align) + " for " +
                    std::to_string(channels) + " channels of " + std::to_string(bits) + " bits");

  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(clip_name);
  clip->channels = channels;
  clip->sample_rate = static_cast<int>(rate);
  const std::size_t frames = data_size / block_align;  // a partial last frame is dropped
  // Ten bytes of 16-bit stereo make 10 / 4 = 2 frames, so 4 samples; the last 2 bytes are left
  // out.
  clip->samples.resize(frames * channels);
  for (std::size_t i = 0; i < clip->samples.size(); ++i) {
    if (pcm16) {
      const auto v = static_cast<std::int16_t>(read_u16(data + 2 * i));
      // Dividing by 32768 keeps both ends in range: -32768 becomes -1.0 and 32767 just under 1.0.
      clip->samples[i] = static_cast<float>(v) / 32768.0f;
    } else {
      const std::uint32_t u = read_u32(data + 4 * i);
      float v;
      // Copying the bits reinterprets them as a float without breaking the aliasing rules.
      std::memcpy(&v, &u, sizeof v);
      // NaN and infinities would poison the whole mix.
      clip->samples[i] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    }
  }
  return clip;
}

ClipPtr load_wav(const std::filesystem::path& file, std::string clip_name) {
  FileText read = read_file_text(file, kMaxSoundFileBytes);
  if (read.status == FileText::Status::Missing)
    throw AudioFileError(file.string() + ": no such file");
  if (read.status == FileText::Status::Failed)
    throw AudioFileError(file.string() + ": " + read.error);
  const auto* data = reinterpret_cast<const std::uint8_t*>(read.text.data());
  // The span points into read.text, which lives until this call returns; the clip gets converted
  // samples of its own.
  return decode_wav({data, read.text.size()}, std::move(clip_name), file.string());
}

void FieldCodec<ClipPtr>::read(JsonView j, ClipPtr& v, LoadContext& ctx) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  // Only null means "no clip"; an empty string is refused like a value of the wrong type.
  if (!j.is_string() || j.get<std::string>().empty()) detail::expected("a sound clip name", j);
  std::string error;
  v = ctx.engine().service<Audio>().clips().find(j.get<std::string>(), &error);
  if (!v) throw LoadError(error);
}

}  // namespace engine
