/*
 * Stands between game code and the installed host. Method calls are forwarded and logged as text,
 * with the error added when the host throws HostError, and input() delivers the host's messages to
 * scene objects. A desktop host is installed from the start; if it is replaced by null, calls
 * throw HostError and input() does nothing.
 */
#include "platform/host/host_bridge.h"

#include "platform/core/engine.h"
#include "platform/host/desktop_host.h"

namespace engine {

namespace {
constexpr std::size_t kCallLimit = 1000;  // most recent calls kept
}

// Quotes keep the string "12" apart from the integer 12, and a null object reads "null" while no
// value at all reads "none".
std::string describe_host_value(const HostValue& v) {
  struct Describe {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const HostRef& o) const { return o ? o->describe() : "null"; }
  };
  return std::visit(Describe{}, v);
}

HostBridge::HostBridge(Engine& engine) : engine_(engine), host_(std::make_unique<DesktopHost>()) {}

HostBridge::~HostBridge() = default;

void HostBridge::set_host(std::unique_ptr<Host> host) {
  host_ = std::move(host);
}

// Null when another kind of host, or none, is installed.
DesktopHost* HostBridge::desktop() const {
  return dynamic_cast<DesktopHost*>(host_.get());
}

void HostBridge::input(Engine& engine) {
  if (!host_) return;
  // Ticking first lets an answer that falls due this frame be delivered in the same frame.
  host_->tick(engine.clock().real_time());
  // A message for an object that is not there is reported by send_message
  // and dropped; the others still arrive.
  for (const HostMessage& m : host_->take_messages())
    engine.send_message(m.object, m.method, Arg(m.argument));
}

Host& HostBridge::need_host() const {
  if (!host_) throw HostError("no host application");
  return *host_;
}

// Drops the oldest entry once the log is full, which moves the others down by one.
HostCall& HostBridge::record(std::string target, std::string_view method,
                             const std::vector<HostValue>& args) {
  if (calls_.size() >= kCallLimit) calls_.erase(calls_.begin());
  HostCall& c = calls_.emplace_back();
  c.target = std::move(target);
  c.method = method;
  for (const HostValue& a : args) c.args.push_back(describe_host_value(a));
  return c;
}

// Passed straight through; this and the field lookup below leave no entry in the log.
HostRef HostBridge::current_activity() {
  return need_host().current_activity();
}

std::string HostBridge::static_string_field(const HostRef& object, std::string_view field) {
  return need_host().static_string_field(object, field);
}

HostValue HostBridge::call(const HostRef& target, std::string_view method,
                           const std::vector<HostValue>& args, HostType returns) {
  // Worked out before record() changes the size: with 3 calls held the new entry is at 3, and with
  // 1000 the oldest goes and it is at 999.
  const std::size_t index = calls_.size() >= kCallLimit ? kCallLimit - 1 : calls_.size();
  record(target ? target->describe() : "null", method, args);
  try {
    // need_host() is called inside the try so that a call made without a host is also logged with
    // its error.
    return need_host().call(target, method, args, returns);
  } catch (const HostError& e) {
    calls_[index].error = e.what();
    throw;
  }
}

// Logged like an instance call, with the class name as the target.
HostValue HostBridge::call_static(std::string_view class_name, std::string_view method,
                                  const std::vector<HostValue>& args, HostType returns) {
  const std::size_t index = calls_.size() >= kCallLimit ? kCallLimit - 1 : calls_.size();
  record(std::string(class_name), method, args);
  try {
    return need_host().call_static(class_name, method, args, returns);
  } catch (const HostError& e) {
    calls_[index].error = e.what();
    throw;
  }
}

}  // namespace engine
