#pragma once
// The host on a Java VM, in JNI. The game's bridge class on the Java side
// (mission.host.GameHost, built with the game) holds the running activity in
// its static field "currentActivity", and its native sendMessage is the way
// back: messages from any Java thread go onto a locked queue that the engine
// takes on the main thread once per frame.
//
// Every call resolves its method by name and argument list (and result
// kind), checks for a Java exception after each JNI step and clears it
// (turning it into HostError), and releases every local reference it made,
// so a failed call leaves the VM as it found it. Host objects handed out are
// global references, released with their HostRef. Threads that are not yet
// known to the VM are attached on first use and detached when they end.
//
// This header keeps JNI types out of its users: the VM is passed as a
// pointer the embedding code got from the VM (JNI_CreateJavaVM or
// JNI_OnLoad).

#include <memory>
#include <string>

#include "platform/host/host.h"

namespace engine {

class JniHost : public Host {
 public:
  // `java_vm` is the JavaVM*; `bridge_class` the bridge class in JNI form.
  // Throws HostError when the class is missing or its native cannot be
  // registered.
  explicit JniHost(void* java_vm, std::string bridge_class = "mission/host/GameHost");
  ~JniHost() override;
  JniHost(const JniHost&) = delete;
  JniHost& operator=(const JniHost&) = delete;

  HostRef current_activity() override;
  std::string static_string_field(const HostRef& object, std::string_view field) override;
  HostValue call(const HostRef& target, std::string_view method, const std::vector<HostValue>& args,
                 HostType returns) override;
  HostValue call_static(std::string_view class_name, std::string_view method,
                        const std::vector<HostValue>& args, HostType returns) override;
  std::vector<HostMessage> take_messages() override;

  // True when the calling thread has a pending Java exception.
  bool exception_pending() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace engine
