// Messages from the host application: whatever the host sends (any object
// name, operation and argument, several in one frame), the game takes them
// on the main thread without crashing. The menu scene of the test level
// holds the ad facade, which is what the host talks to.
//
// Input: lines of "object\tmethod\targument"; at most 16 messages a run.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/core/engine.h"
#include "platform/host/host.h"
#include "platform/host/host_bridge.h"

namespace {

// A host that has nothing to offer but its messages: every call fails, as a
// host that lacks a method would.
class MessageHost : public engine::Host {
 public:
  explicit MessageHost(std::vector<engine::HostMessage> messages)
      : messages_(std::move(messages)) {}
  engine::HostRef current_activity() override { throw engine::HostError("no activity"); }
  std::string static_string_field(const engine::HostRef&, std::string_view) override {
    throw engine::HostError("no field");
  }
  engine::HostValue call(const engine::HostRef&, std::string_view,
                         const std::vector<engine::HostValue>&, engine::HostType) override {
    throw engine::HostError("no method");
  }
  engine::HostValue call_static(std::string_view, std::string_view,
                                const std::vector<engine::HostValue>&, engine::HostType) override {
    throw engine::HostError("no class");
  }
  std::vector<engine::HostMessage> take_messages() override { return std::move(messages_); }

 private:
  std::vector<engine::HostMessage> messages_;
};

std::vector<engine::HostMessage> messages_of(std::string_view text) {
  std::vector<engine::HostMessage> out;
  while (!text.empty() && out.size() < 16) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    engine::HostMessage m;
    const std::size_t a = line.find('\t');
    m.object = std::string(line.substr(0, a));
    if (a != std::string_view::npos) {
      line = line.substr(a + 1);
      const std::size_t b = line.find('\t');
      m.method = std::string(line.substr(0, b));
      if (b != std::string_view::npos) m.argument = std::string(line.substr(b + 1));
    }
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quiet();
  engine::Engine game({GAME_SOURCE_DIR "/tests/game/data", {}});
  if (!game.load_scene_now("MainMenu").empty()) __builtin_trap();  // the seed scene must load
  game.run_frames(1, 0.02f);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  game.service<engine::HostBridge>().set_host(std::make_unique<MessageHost>(messages_of(text)));
  game.run_frames(3, 0.02f);
  return 0;
}
