#pragma once
// A host for the desktop and the tests that behaves like the phone's host
// application: its activity offers every advertising method the game calls
// (and shows nothing), and it answers each rewarded-video request after a
// short delay of real time with a message to the ad facade's object, so the
// whole reward exchange can be played without a phone.
//
// What it answers is configurable: "Reward" (the video was watched), a
// failure text, or no answer at all (the game then waits, as it would for a
// host that never reports back). It has no cross-promotion plug-in: static
// calls fail as they would for a missing class.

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

  DesktopHost() = default;

  // The activity class's static "platformName"; none (the default) means the
  // field is missing.
  void set_channel(std::optional<std::string> channel) { channel_ = std::move(channel); }
  void set_answer(Answer answer) { answer_ = answer; }
  Answer answer() const { return answer_; }
  // Seconds of real time from a request to its answer (0.5 by default).
  void set_answer_delay(double seconds) { delay_ = seconds; }
  void set_message_target(std::string object) { target_ = std::move(object); }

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
