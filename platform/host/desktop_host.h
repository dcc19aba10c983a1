#pragma once
// A host for the desktop and the tests that behaves like the phone's host
// application: its activity offers every advertising method the game calls
// (and shows nothing), and it answers each rewarded-video request after a
// short delay of real time with a message to the ad facade's object, so the
// whole reward exchange can be played without a phone.
//
// What it answers is configurable: "Reward" (the video was watched), a
// failure text, or no answer at all (the game then waits, as it would for a
// host that never reports back).
//
// It also carries the cross-promotion plug-in (class kPromoClass): a static
// "instance" gives its one object, whose "init" (key, device, activity,
// object name) answers true (or what set_promo_init_answer says),
// "loadInterstitialForScene" (int) readies an interstitial for that scene,
// "showInterstitial" (int) shows a readied one (true) and, after the answer
// delay, sends "callBackButtonHandler" with "closed" to the object named at
// init, or answers false when none is ready; "sendStatsOnPause" (string)
// takes the statistics. Every other class is missing.
//
// Its faults can be set, so that the game's handling of a host that fails can
// be played: absent (every call fails, as off the phone), a named method
// missing, or a named method throwing inside the host.

#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace engine {

class DesktopHost : public Host {
 public:
  enum class Answer { Reward, Fail, None };

  // The object the host addresses its answers to and the operation it names.
  static constexpr const char* kDefaultTarget = "AdManager";
  static constexpr const char* kRewardMessage = "ReceiveRewardFromAndroid";
  static constexpr const char* kRewardText = "Reward";
  static constexpr const char* kFailText = "fail";
  static constexpr const char* kPromoClass = "mission.promo.CrossPromotion";
  static constexpr const char* kPromoMessage = "callBackButtonHandler";
  static constexpr const char* kPromoClosedText = "closed";

  DesktopHost() = default;

  // The activity class's static "platformName"; none (the default) means the
  // field is missing.
  void set_channel(std::optional<std::string> channel) { channel_ = std::move(channel); }
  void set_answer(Answer answer) { answer_ = answer; }
  Answer answer() const { return answer_; }
  // Seconds of real time from a request to its answer (0.5 by default).
  void set_answer_delay(double seconds) { delay_ = seconds; }
  void set_message_target(std::string object) { target_ = std::move(object); }

  // Faults: with absent every operation throws; a missing method (of the
  // activity or the plug-in, "instance" included) is not found; a throwing
  // one fails inside the host. Each set replaces the list before it.
  void set_absent(bool absent) { absent_ = absent; }
  void set_missing(std::vector<std::string> methods) { missing_ = std::move(methods); }
  void set_throwing(std::vector<std::string> methods) { throwing_ = std::move(methods); }
  // What the plug-in's "init" answers (true by default).
  void set_promo_init_answer(bool ok) { promo_init_answer_ = ok; }

  // Answers still to come.
  std::size_t pending_answers() const { return pending_.size(); }

  HostRef current_activity() override;
  std::string static_string_field(const HostRef& object, std::string_view field) override;
  HostValue call(const HostRef& target, std::string_view method, const std::vector<HostValue>& args,
                 HostType returns) override;
  HostValue call_static(std::string_view class_name, std::string_view method,
                        const std::vector<HostValue>& args, HostType returns) override;
  std::vector<HostMessage> take_messages() override;
  void tick(double real_time) override;

 private:
  struct Pending {
    double due;
    HostMessage message;
  };
  // Throws HostError for a fault set on `method`; `what` names it.
  void check_faults(std::string_view method, const std::string& what) const;
  HostValue call_promo(std::string_view method, const std::vector<HostValue>& args,
                       HostType returns);

  bool absent_ = false;
  std::vector<std::string> missing_;
  std::vector<std::string> throwing_;
  bool promo_init_answer_ = true;
  HostRef promo_;                 // the plug-in's one object, made at the first "instance"
  std::string promo_target_;      // the object named at "init"
  std::vector<int> promo_ready_;  // scenes with an interstitial readied
  std::optional<std::string> channel_;
  Answer answer_ = Answer::Reward;
  double delay_ = 0.5;
  std::string target_ = kDefaultTarget;
  double now_ = 0;
  std::vector<Pending> pending_;
  std::vector<HostMessage> ready_;
};

// "Reward", "fail" or "none".
std::optional<DesktopHost::Answer> parse_desktop_answer(std::string_view text);

}  // namespace engine
