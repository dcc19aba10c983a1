// Every value a script can print: {"print": {"<kind>": ...}} or "<kind>",
// one JSON object each.
//
// Sections: inputs and stored keys; fields, objects and texts; time, log and
// scene; audio and the host; whole objects and copies; animators, particles
// and the engine's services.

#include "app/runner/runner_internal.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/app_settings.h"
#include "platform/core/log.h"
#include "platform/data/settings_store.h"
#include "platform/host/host_bridge.h"
#include "platform/input/virtual_input.h"
#include "platform/particles/particle_system.h"
#include "platform/render/fade_layer.h"
#include "platform/ui/layout_check.h"
#include "platform/ui/screen.h"
#include "platform/ui/widget_driver.h"

namespace app::runner {

namespace {
constexpr std::size_t kNewestCopies = 5;
}  // namespace

void register_printers() {
  auto& p = printers();

  // ---- inputs and stored keys ----
  p["input"] = [](ScenarioRunner& r, const Json& what) {
    const std::string name = input_name(what, "input");
    const auto& in = r.engine().service<engine::VirtualInput>();
    return Json{{"input", name},
                {"axis", in.axis(name)},
                {"held", in.button(name)},
                {"down", in.button_down(name)},
                {"up", in.button_up(name)}};
  };
  p["key"] = [](ScenarioRunner& r, const Json& what) {
    const Json& key = what["key"];
    if (!key.is_string()) throw ScriptError("\"key\" must be a stored key name");
    return Json{{"key", key}, {"value", r.engine().settings().get(key.get<std::string>())}};
  };
  // {"print": {"saved": "Cash"}}: what a restart would read, beside the
  // running value.
  p["saved"] = [](ScenarioRunner& r, const Json& what) {
    const Json& key = what["saved"];
    if (!key.is_string()) throw ScriptError("\"saved\" must be a stored key name");
    engine::SettingsStore& running = r.engine().settings();
    const engine::SettingsStore on_disk(running.folder(), engine::SettingsStore::OnDisk{});
    return Json{{"saved", key},
                {"value", on_disk.get(key.get<std::string>())},
                {"running", running.get(key.get<std::string>())}};
  };

  // ---- fields, objects and texts ----
  p["field"] = [](ScenarioRunner& r, const Json& what) {
    engine::Component& c = component_at(r.engine(), what, "field");
    const Json& name = ScenarioRunner::need(what, "name");
    if (!name.is_string()) throw ScriptError("\"name\" must be a field name");
    return Json{{"field", what["field"]},
                {"component", what["component"]},
                {"name", name},
                {"value", field_value(c, name.get<std::string>())}};
  };
  p["active"] = [](ScenarioRunner& r, const Json& what) {
    engine::GameObject& o = ScenarioRunner::object_at(r.engine(), path_arg(what, "active"));
    return Json{{"active", what["active"]}, {"value", o.active_in_hierarchy()}};
  };
  p["text"] = [](ScenarioRunner& r, const Json& what) {
    const std::string path = path_arg(what, "text");
    engine::GameObject& o = ScenarioRunner::object_at(r.engine(), path);
    engine::Component* c = o.get_component("Text");
    if (!c) throw ScriptError("object \"" + path + "\" has no Text component");
    return Json{{"text", path}, {"value", field_value(*c, "text")}};
  };
  // {"print": {"transform": "Player"}}: world position and Euler angles
  // (pitch, yaw, roll in degrees, each in [0, 360)).
  p["transform"] = [](ScenarioRunner& r, const Json& what) {
    const std::string path = path_arg(what, "transform");
    const engine::Transform& t = ScenarioRunner::object_at(r.engine(), path).transform();
    return Json{{"transform", path},
                {"position", vec_json(t.position())},
                {"rotation", vec_json(t.euler_angles())}};
  };
  // {"print": {"enabled": "Main Camera", "component": "MouseLook"}}
  p["enabled"] = [](ScenarioRunner& r, const Json& what) {
    engine::Component& c = component_at(r.engine(), what, "enabled");
    return Json{{"enabled", what["enabled"]},
                {"component", what["component"]},
                {"value", c.enabled()},
                {"live", c.is_live()}};
  };

  // {"print": {"pressable": "Canvas/Pause"}}: whether a click or touch on the
  // widget would be taken now, and why not.
  p["pressable"] = [](ScenarioRunner& r, const Json& what) {
    const std::string path = path_arg(what, "pressable");
    const std::string why = engine::WidgetDriver::why_not_pressable(r.engine(), path);
    Json out{{"pressable", path}, {"value", why.empty()}};
    if (!why.empty()) out["why"] = why;
    return out;
  };

  // ---- time, log and scene ----
  p["time"] = [](ScenarioRunner& r, const Json&) {
    const engine::Clock& c = r.engine().clock();
    return Json{{"time", c.time()},
                {"real_time", c.real_time()},
                {"time_scale", c.time_scale()},
                {"frame", c.frame_count()}};
  };
  // Every line written since the last "log" print (or "clear_log"), those
  // the console did not show (the game's log switch off) marked hidden.
  p["log"] = [](ScenarioRunner&, const Json&) {
    Json lines = Json::array();
    const auto& text = engine::Log::recent();
    const auto& hidden = engine::Log::recent_hidden();
    for (std::size_t i = 0; i < text.size(); ++i)
      lines.push_back(Json{{"text", text[i]}, {"hidden", i < hidden.size() && hidden[i]}});
    engine::Log::clear_recent();
    return Json{{"log", lines}};
  };
  p["scene"] = [](ScenarioRunner& r, const Json&) {
    return Json{{"scene", r.engine().active_scene_name()},
                {"index", r.engine().active_scene_index()}};
  };

  // ---- audio and the host ----
  // Everything the sources played so far, oldest first.
  p["audio"] = [](ScenarioRunner& r, const Json&) {
    Json events = Json::array();
    for (const engine::AudioEvent& e : r.engine().service<engine::Audio>().events())
      events.push_back(Json{{"source", e.source},
                            {"clip", e.clip},
                            {"kind", engine::audio_event_kind_name(e.kind)},
                            {"volume", e.volume},
                            {"pitch", e.pitch},
                            {"time", e.time}});
    return Json{{"audio", events}};
  };
  // The calls made into the host so far.
  p["host"] = [](ScenarioRunner& r, const Json&) {
    Json calls = Json::array();
    for (const engine::HostCall& c : r.engine().service<engine::HostBridge>().calls()) {
      Json call{{"target", c.target}, {"method", c.method}, {"args", c.args}};
      if (!c.error.empty()) call["error"] = c.error;
      calls.push_back(std::move(call));
    }
    return Json{{"host", calls}};
  };

  // ---- whole objects and copies ----
  // {"print": {"object": "Player"}}: everything about one object.
  p["object"] = [](ScenarioRunner& r, const Json& what) {
    const std::string path = path_arg(what, "object");
    const engine::GameObject& o = ScenarioRunner::object_at(r.engine(), path);
    const engine::Transform& t = o.transform();
    Json children = Json::array();
    for (const engine::GameObject* c : o.children()) children.push_back(c->name());
    Json components = Json::array();
    for (const auto& c : o.components()) components.push_back(component_json(*c));
    return Json{{"object", path},
                {"active", o.active_self()},
                {"active_in_hierarchy", o.active_in_hierarchy()},
                {"position", vec_json(t.position())},
                {"rotation", vec_json(t.euler_angles())},
                {"local_position", vec_json(t.local_position())},
                {"local_rotation", vec_json(t.local_euler_angles())},
                {"scale", vec_json(t.local_scale())},
                {"tag", o.tag()},
                {"layer", o.layer()},
                {"children", children},
                {"components", components}};
  };
  p["exists"] = [](ScenarioRunner& r, const Json& what) {
    return Json{{"exists", what["exists"]},
                {"value", exists_at(r.engine(), path_arg(what, "exists"))}};
  };
  p["count"] = [](ScenarioRunner& r, const Json& what) {
    const std::string name = name_arg(what, "count", "an object name");
    std::size_t n = 0;
    for (const engine::GameObject* o : live_objects(r.engine())) n += o->name() == name;
    return Json{{"count", name}, {"value", n}};
  };
  // Live copies of a template, and the paths of the newest few (copies join
  // their parent's children last, so the newest are last in scene order).
  p["copies"] = [](ScenarioRunner& r, const Json& what) {
    const engine::Prefab prefab = prefab_arg(r.engine(), what, "copies");
    std::vector<const engine::GameObject*> copies;
    for (const engine::GameObject* o : live_objects(r.engine()))
      if (o->template_definition() == prefab.definition()) copies.push_back(o);
    Json newest = Json::array();
    for (std::size_t i = copies.size() > kNewestCopies ? copies.size() - kNewestCopies : 0;
         i < copies.size(); ++i)
      newest.push_back(copies[i]->unique_path());
    return Json{{"copies", prefab.name()}, {"value", copies.size()}, {"newest", newest}};
  };

  // ---- animators, particles and the engine's services ----
  p["animator"] = [](ScenarioRunner& r, const Json& what) {
    const auto& a = typed_component_at<engine::Animator>(r.engine(), what, "animator", "Animator");
    Json params = Json::object();
    for (std::size_t i = 0; i < a.parameter_count(); ++i) {
      const std::string_view name = a.parameter_name(i);
      switch (a.parameter_type(i)) {
        case engine::AnimatorParameterType::Float:
          params[std::string(name)] = a.get_float(name);
          break;
        case engine::AnimatorParameterType::Int:
          params[std::string(name)] = a.get_integer(name);
          break;
        case engine::AnimatorParameterType::Bool:
        case engine::AnimatorParameterType::Trigger:
          params[std::string(name)] = a.get_bool(name);
          break;
      }
    }
    return Json{{"animator", what["animator"]},
                {"state", std::string(a.current_state())},
                {"normalized_time", a.normalized_time()},
                {"speed", a.speed()},
                {"parameters", params}};
  };
  p["particles"] = [](ScenarioRunner& r, const Json& what) {
    const auto& ps =
        typed_component_at<engine::ParticleSystem>(r.engine(), what, "particles", "ParticleSystem");
    return Json{{"particles", what["particles"]},
                {"playing", ps.is_playing()},
                {"stopped", ps.is_stopped()},
                {"count", ps.particle_count()}};
  };
  p["fade"] = [](ScenarioRunner& r, const Json&) {
    return Json{{"fade", r.engine().service<engine::FadeLayer>().opacity()}};
  };
  // The requests to the host loop: frames per second (-1: as fast as it can)
  // and the screen's sleep time-out (-1: never, -2: the device's setting).
  p["app"] = [](ScenarioRunner& r, const Json&) {
    const auto& a = r.engine().service<engine::AppSettings>();
    return Json{
        {"app",
         {{"target_frame_rate", a.target_frame_rate()}, {"sleep_timeout", a.sleep_timeout()}}}};
  };
  // The touch targets shown now that the screen's edge cuts, each with the
  // share of it on the screen (0..1): {"layout": [2400, 1080], "cut": [...]}.
  p["layout"] = [](ScenarioRunner& r, const Json&) {
    const engine::LayoutReport report = engine::check_layout(r.engine());
    Json cut = Json::array();
    for (const engine::LayoutTarget* t : report.cut())
      cut.push_back(Json{{"path", t->path}, {"shown", t->shown}});
    const auto& screen = r.engine().service<engine::Screen>();
    return Json{{"layout", {screen.width(), screen.height()}}, {"cut", cut}};
  };
}

}  // namespace app::runner
