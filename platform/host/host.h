#pragma once
// The host application the game runs inside (on a phone, its Android side):
// objects on the host's side, calls into them by method name, and the string
// messages the host sends back to named scene objects.
//
// Two hosts implement this: the JNI host for a real Java VM (jni_host.h) and
// the desktop host that answers as a phone's host would (desktop_host.h).
// Game code reaches whichever is installed through the HostBridge service.
//
// Every operation either succeeds or throws HostError; none leaves anything
// pending on the host's side (on a JVM: no pending exception, no local
// reference). Whether a failure matters is the caller's decision.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// An object on the host's side, held as long as a HostRef to it lives.
class HostObject {
 public:
  virtual ~HostObject() = default;
  // For call records and messages: the object's class, e.g. "GameActivity".
  virtual std::string describe() const = 0;
};
using HostRef = std::shared_ptr<HostObject>;

// An argument or a result: nothing, a boolean, a 32-bit integer, a string or
// a host object.
using HostValue = std::variant<std::monostate, bool, int, std::string, HostRef>;

// What a called method returns; a method is found by its name, its argument
// list and this.
enum class HostType { Void, Bool, Int, String, Object };

struct HostError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A message from the host: run operation `method` with the string `argument`
// on the scene object named `object`.
struct HostMessage {
  std::string object;
  std::string method;
  std::string argument;
};

class Host {
 public:
  virtual ~Host() = default;

  // The host application's running activity.
  virtual HostRef current_activity() = 0;
  // A static string field of `object`'s class; an empty string for null.
  virtual std::string static_string_field(const HostRef& object, std::string_view field) = 0;
  // An instance method of `target`.
  virtual HostValue call(const HostRef& target, std::string_view method,
                         const std::vector<HostValue>& args, HostType returns) = 0;
  // A static method of the named class ("mission.promo.CrossPromotion").
  virtual HostValue call_static(std::string_view class_name, std::string_view method,
                                const std::vector<HostValue>& args, HostType returns) = 0;

  // Messages that arrived since the last take, oldest first. The host may
  // send them from any thread; this is called on the main thread.
  virtual std::vector<HostMessage> take_messages() = 0;
  // Once per frame on the main thread, before the messages are taken, with
  // the engine's real time in seconds (the desktop host answers here).
  virtual void tick(double /*real_time*/) {}
};

// "none", "true", "12", "\"Reward\"", or the object's description.
std::string describe_host_value(const HostValue& v);

}  // namespace engine
