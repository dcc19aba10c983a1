/*
 * Plays the phone's host inside the process: it checks each call's name, argument types and return
 * type, and throws HostError when they do not fit. A request that earns an answer is queued in
 * pending_ with a due time counted from now_, the time of the last tick. tick() moves due answers
 * to ready_, and take_messages() hands those over, so an answer reaches the caller only after a
 * tick at or past its due time.
 */
#include "platform/host/desktop_host.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

// Holds no state. current_activity() makes a new one each time, so the host recognises an activity
// by its type and not by its pointer.
class DesktopActivity : public HostObject {
 public:
  std::string describe() const override { return "activity"; }
};

class DesktopPromo : public HostObject {
 public:
  std::string describe() const override { return "CrossPromotion"; }
};

bool listed(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

template <class T>
bool is(const HostValue& v) {
  return std::holds_alternative<T>(v);
}

// The activity's methods: the advertising requests of the phone's host, all
// returning nothing; only the rewarded video takes an argument (a string).
struct Method {
  const char* name;
  bool takes_string;
};
// Names are matched exactly, case included. The array size must equal the number of rows: a larger
// one would add rows with a null name, which the comparison in call() cannot read.
constexpr std::array<Method, 14> kMethods = {{
    {"ADShowKaiPing", false},
    {"ADShowBanner", false},
    {"ADShowReward", true},
    {"ADShowNative", false},
    {"ADShowNative_IntervalTime", false},
    {"ADShowNative_IntervalNumber", false},
    {"ADShowChaPing", false},
    {"ADShowQuit", false},
    {"MoreExciting", false},
    {"ADShowMobileType", false},
    {"YinSiZhengCe", false},
    {"EnableShowBanner", false},
    {"DisableShowBanner", false},
    {"DestroyNativeAd", false},
}};

// Spells a call's types for error messages: one string argument and no result give "(string) ->
// void". The first table is indexed by the variant's position and the second by the enum's value,
// so both must follow the order of HostValue and HostType.
std::string signature(const std::vector<HostValue>& args, HostType returns) {
  static const char* const names[] = {"none", "bool", "int", "string", "object"};
  std::string s = "(";
  for (std::size_t i = 0; i < args.size(); ++i)
    s += (i ? ", " : "") + std::string(names[args[i].index()]);
  static const char* const results[] = {"void", "bool", "int", "string", "object"};
  return s + ") -> " + results[static_cast<int>(returns)];
}

}  // namespace

// The match is exact, so "reward" in lower case gives no answer value.
std::optional<DesktopHost::Answer> parse_desktop_answer(std::string_view text) {
  if (text == "Reward") return DesktopHost::Answer::Reward;
  if (text == "fail") return DesktopHost::Answer::Fail;
  if (text == "none") return DesktopHost::Answer::None;
  return std::nullopt;
}

// Faults go by method name alone, so a name set here applies to the activity and the plug-in
// alike. A method listed as both missing and throwing is reported as missing.
void DesktopHost::check_faults(std::string_view method, const std::string& what) const {
  if (absent_) throw HostError("no host application");
  if (listed(missing_, method)) throw HostError("no method " + what);
  if (listed(throwing_, method)) throw HostError(what + " threw inside the host");
}

HostRef DesktopHost::current_activity() {
  if (absent_) throw HostError("no host application");
  return std::make_shared<DesktopActivity>();
}

// The field exists only while a channel is set. A null object fails the type check and throws.
std::string DesktopHost::static_string_field(const HostRef& object, std::string_view field) {
  if (absent_) throw HostError("no host application");
  if (!dynamic_cast<DesktopActivity*>(object.get())) throw HostError("not an object of this host");
  if (field != "platformName" || !channel_)
    throw HostError("no static string field \"" + std::string(field) + "\"");
  return *channel_;
}

HostValue DesktopHost::call(const HostRef& target, std::string_view method,
                            const std::vector<HostValue>& args, HostType returns) {
  if (absent_) throw HostError("no host application");
  // The null check matters: promo_ is null until the first "instance", and a null target would
  // otherwise compare equal to it.
  if (target && target == promo_) return call_promo(method, args, returns);
  if (!dynamic_cast<DesktopActivity*>(target.get())) throw HostError("not an object of this host");
  check_faults(method, "the activity's " + std::string(method) + signature(args, returns));
  const auto it = std::find_if(kMethods.begin(), kMethods.end(),
                               [method](const Method& m) { return m.name == method; });
  // The order of the tests guards the reads: the iterator is used only after it is known to be
  // valid, and args[0] only after the count is known to be one.
  const bool fits = it != kMethods.end() && returns == HostType::Void &&
                    args.size() == (it->takes_string ? 1u : 0u) &&
                    (!it->takes_string || std::holds_alternative<std::string>(args[0]));
  if (!fits)
    throw HostError("the activity has no method " + std::string(method) + signature(args, returns));
  // With the last tick at 10.0 and a delay of 0.5 the answer is due at 10.5. The target, the text
  // and the due time are fixed now, so later changes to the settings affect only later requests.
  // Answer::None queues nothing.
  if (method == "ADShowReward" && answer_ != Answer::None)
    pending_.push_back(
        {now_ + delay_, HostMessage{target_, kRewardMessage,
                                    answer_ == Answer::Reward ? kRewardText : kFailText}});
  return {};
}

HostValue DesktopHost::call_static(std::string_view class_name, std::string_view method,
                                   const std::vector<HostValue>& args, HostType returns) {
  if (absent_) throw HostError("no host application");
  if (class_name != kPromoClass)
    throw HostError("no class \"" + std::string(class_name) + "\" on the desktop");
  const std::string what = std::string(class_name) + "." + std::string(method);
  check_faults(method, what + signature(args, returns));
  if (method != "instance" || !args.empty() || returns != HostType::Object)
    throw HostError("no static method " + what + signature(args, returns));
  // Every "instance" call must return this same object, because call() recognises the plug-in by
  // comparing pointers.
  if (!promo_) promo_ = std::make_shared<DesktopPromo>();
  return promo_;
}

// Each method is chosen by name, return type and argument types together; a known name with the
// wrong types falls through to the final throw.
HostValue DesktopHost::call_promo(std::string_view method, const std::vector<HostValue>& args,
                                  HostType returns) {
  const std::string what = "CrossPromotion." + std::string(method) + signature(args, returns);
  check_faults(method, what);
  if (method == "init" && returns == HostType::Bool && args.size() == 4 &&
      is<std::string>(args[0]) && is<std::string>(args[1]) && is<HostRef>(args[2]) &&
      is<std::string>(args[3])) {
    // Checked before the object name is stored, so a rejected "init" leaves the earlier name in
    // place.
    if (!dynamic_cast<DesktopActivity*>(std::get<HostRef>(args[2]).get()))
      throw HostError("CrossPromotion.init: the third argument is not the activity");
    promo_target_ = std::get<std::string>(args[3]);
    return promo_init_answer_;
  }
  if (method == "showInterstitial" && returns == HostType::Bool && args.size() == 1 &&
      is<int>(args[0])) {
    const auto ready = std::find(promo_ready_.begin(), promo_ready_.end(), std::get<int>(args[0]));
    if (ready == promo_ready_.end()) return false;
    // A readied interstitial is used up by showing it; the scene must be loaded again before the
    // next show succeeds.
    promo_ready_.erase(ready);
    // Without a name from "init" the show still answers true, but there is nobody to send the
    // closing message to.
    if (!promo_target_.empty())
      pending_.push_back(
          {now_ + delay_, HostMessage{promo_target_, kPromoMessage, kPromoClosedText}});
    return true;
  }
  if (method == "loadInterstitialForScene" && returns == HostType::Void && args.size() == 1 &&
      is<int>(args[0])) {
    // Loading a scene twice keeps one entry, so it still allows only one show.
    if (std::find(promo_ready_.begin(), promo_ready_.end(), std::get<int>(args[0])) ==
        promo_ready_.end())
      promo_ready_.push_back(std::get<int>(args[0]));
    return {};
  }
  if (method == "sendStatsOnPause" && returns == HostType::Void && args.size() == 1 &&
      is<std::string>(args[0]))
    return {};
  throw HostError("no method " + what);
}

void DesktopHost::tick(double real_time) {
  now_ = real_time;
  // Due answers leave in the order they were asked for.
  std::vector<Pending> later;
  for (Pending& p : pending_) {
    // The small tolerance absorbs rounding in the sum: a request at 0.1 with a delay of 0.2 is due
    // at 0.30000000000000004, which a tick at 0.3 would otherwise miss.
    if (p.due <= now_ + 1e-9)
      ready_.push_back(std::move(p.message));
    else
      later.push_back(std::move(p));
  }
  pending_.swap(later);
}

// The swap empties ready_, so each message is handed out once.
std::vector<HostMessage> DesktopHost::take_messages() {
  std::vector<HostMessage> out;
  out.swap(ready_);
  return out;
}

}  // namespace engine
