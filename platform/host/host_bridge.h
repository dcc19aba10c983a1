#pragma once
// The game's way to its host application: an engine service that holds the
// installed Host, records every call made through it (for the scenario
// runner and tests), and delivers the host's messages to scene objects once
// per frame, in the input phase, on the main thread.
//
// A new engine starts with a DesktopHost. Tests and the phone build install
// another host with set_host; set_host(nullptr) leaves the game with no host
// at all, as when it runs off its phone: then every call throws HostError.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/subsystem.h"
#include "platform/host/host.h"

namespace engine {

class DesktopHost;

// One call made through the bridge, as the runner prints it.
struct HostCall {
  std::string target;  // "activity", a class name, or an object's description
  std::string method;
  std::vector<std::string> args;  // describe_host_value of each argument
  std::string error;              // empty when the call succeeded
};

class HostBridge : public Subsystem {
 public:
  explicit HostBridge(Engine& engine);
  ~HostBridge() override;

  int order() const override { return -50; }  // messages before the widgets' clicks
  void input(Engine& engine) override;

  void set_host(std::unique_ptr<Host> host);
  Host* host() const { return host_.get(); }
  // The installed host when it is the desktop one, else null.
  DesktopHost* desktop() const;

  // The Host operations, recorded; each throws HostError on failure.
  HostRef current_activity();
  std::string static_string_field(const HostRef& object, std::string_view field);
  HostValue call(const HostRef& target, std::string_view method, const std::vector<HostValue>& args,
                 HostType returns);
  HostValue call_static(std::string_view class_name, std::string_view method,
                        const std::vector<HostValue>& args, HostType returns);

  const std::vector<HostCall>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }

 private:
  Host& need_host() const;
  HostCall& record(std::string target, std::string_view method, const std::vector<HostValue>& args);

  Engine& engine_;
  std::unique_ptr<Host> host_;
  std::vector<HostCall> calls_;
};

}  // namespace engine
