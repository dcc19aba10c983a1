// The device and the host application the game runs on: stored keys, the
// platform, and the desktop host's answers.

#include "app/runner/runner_internal.h"
#include "platform/core/app_settings.h"
#include "platform/data/settings_store.h"
#include "platform/host/desktop_host.h"
#include "platform/host/host_bridge.h"

namespace app::runner {

namespace {
// A key as an error line shows it: a long one by its start and its length.
std::string shortened(const std::string& key) {
  constexpr std::size_t kShown = 40;
  if (key.size() <= kShown) return key;
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8
  return key.substr(0, cut) + "... (" + std::to_string(key.size()) + " bytes)";
}
}  // namespace

void register_host_steps() {
  auto& s = steps();
  s["set_keys"] = [](ScenarioRunner& r, const Json& step) {
    const Json& keys = step["set_keys"];
    if (!keys.is_object()) throw ScriptError("\"set_keys\" must map key names to integers");
    for (auto it = keys.begin(); it != keys.end(); ++it) {
      if (!engine::json_integer_in(*it, INT32_MIN, INT32_MAX))
        throw ScriptError("stored key \"" + it.key() + "\" must be a 32-bit integer");
      engine::SettingsStore& store = r.engine().settings();
      const std::int32_t value = it->get<std::int32_t>();
      store.set(it.key(), value);
      // The store drops a write it cannot keep (a key that is not UTF-8, or
      // one that would take the file past its size limit).
      if (!store.has(it.key()) || store.get(it.key()) != value)
        throw ScriptError("the store refused key \"" + shortened(it.key()) +
                          "\" (see its error line)");
    }
    if (!r.engine().settings().save())
      throw ScriptError("the store could not save the keys (see its error line)");
  };
  s["platform"] = [](ScenarioRunner& r, const Json& step) {
    const Json& v = step["platform"];
    static const std::map<std::string, engine::PlatformKind> kinds = {
        {"Desktop", engine::PlatformKind::Desktop},
        {"Android", engine::PlatformKind::Android},
        {"IOS", engine::PlatformKind::IOS}};
    const auto it = v.is_string() ? kinds.find(v.get<std::string>()) : kinds.end();
    if (it == kinds.end()) throw ScriptError("\"platform\" must be Desktop, Android or IOS");
    r.engine().service<engine::AppSettings>().set_platform(it->second);
  };
  // The desktop host: what it answers to rewarded videos, after how long,
  // the channel its activity reports, its faults (absent, methods missing or
  // throwing) and what the cross-promotion plug-in's "init" answers.
  s["host"] = [](ScenarioRunner& r, const Json& step) {
    const Json& how = step["host"];
    if (!how.is_object())
      throw ScriptError(
          "\"host\" must be an object of answer, delay, channel, absent, missing, throws, "
          "promo_init");
    engine::DesktopHost* host = r.engine().service<engine::HostBridge>().desktop();
    if (!host) throw ScriptError("the game is not on the desktop host");
    for (auto it = how.begin(); it != how.end(); ++it) {
      if (it.key() == "answer") {
        const auto answer =
            it->is_string() ? engine::parse_desktop_answer(it->get<std::string>()) : std::nullopt;
        if (!answer) throw ScriptError("\"answer\" must be \"Reward\", \"fail\" or \"none\"");
        host->set_answer(*answer);
      } else if (it.key() == "delay") {
        if (!it->is_number() || it->get<double>() < 0)
          throw ScriptError("\"delay\" must be a number of seconds >= 0");
        host->set_answer_delay(it->get<double>());
      } else if (it.key() == "channel") {
        if (!it->is_string() && !it->is_null())
          throw ScriptError("\"channel\" must be a string, or null for none");
        host->set_channel(it->is_null() ? std::nullopt
                                        : std::optional<std::string>(it->get<std::string>()));
      } else if (it.key() == "absent" || it.key() == "promo_init") {
        if (!it->is_boolean()) throw ScriptError("\"" + it.key() + "\" must be true or false");
        if (it.key() == "absent")
          host->set_absent(it->get<bool>());
        else
          host->set_promo_init_answer(it->get<bool>());
      } else if (it.key() == "missing" || it.key() == "throws") {
        std::vector<std::string> names;
        if (it->is_array())
          for (const Json& n : *it)
            if (n.is_string() && !n.get<std::string>().empty())
              names.push_back(n.get<std::string>());
        if (!it->is_array() || names.size() != it->size())
          throw ScriptError("\"" + it.key() + "\" must be a list of method names");
        if (it.key() == "missing")
          host->set_missing(std::move(names));
        else
          host->set_throwing(std::move(names));
      } else {
        throw ScriptError("unknown host setting \"" + it.key() + "\"");
      }
    }
  };
  s["clear_host"] = [](ScenarioRunner& r, const Json&) {
    r.engine().service<engine::HostBridge>().clear_calls();
  };
}

}  // namespace app::runner
