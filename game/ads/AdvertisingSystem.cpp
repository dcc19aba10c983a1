#include "game/ads/AdvertisingSystem.h"

#include <exception>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/host/host_bridge.h"

void AdvertisingSystem::CallActivity(const std::string& log_line, const char* method,
                                     const std::optional<std::string>& argument) {
  if (!log_line.empty()) engine::Log::info(log_line);
  if (!engine::Engine::has_current()) return;
  try {
    engine::HostBridge& host = engine::Engine::current().service<engine::HostBridge>();
    // The activity handle goes when this block ends, whatever happened.
    const engine::HostRef activity = host.current_activity();
    std::vector<engine::HostValue> args;
    if (argument) args.emplace_back(*argument);
    host.call(activity, method, args, engine::HostType::Void);
  } catch (const std::exception&) {
    // No host, no such method, or the host failed inside it: an advert that
    // does not show is nothing the player needs to hear about.
  }
}

void AdvertisingSystem::ADShowKaiPing() {
  CallActivity("ADShowKaiPing", "ADShowKaiPing");
}
void AdvertisingSystem::ADShowBanner() {
  CallActivity("ADShowBanner", "ADShowBanner");
}
void AdvertisingSystem::ADShowReward(const std::string& award) {
  CallActivity("ADShowReward:" + award, "ADShowReward", award);
}
void AdvertisingSystem::ADShowNative() {
  CallActivity("ADShowNative", "ADShowNative");
}
void AdvertisingSystem::ADShowNative_IntervalTime() {
  CallActivity("ADShowNative_IntervalTime", "ADShowNative_IntervalTime");
}
void AdvertisingSystem::ADShowNative_IntervalNumber() {
  CallActivity("ADShowNative_IntervalNumber", "ADShowNative_IntervalNumber");
}
void AdvertisingSystem::ADShowChaPing() {
  CallActivity("ADShowChaPing", "ADShowChaPing");
}
void AdvertisingSystem::ADShowQuit() {
  CallActivity("", "ADShowQuit");
}
void AdvertisingSystem::ADShowMoreExciting() {
  // The host's method has the shorter name.
  CallActivity("ADShowMoreExciting", "MoreExciting");
}
void AdvertisingSystem::ADShowMobileType() {
  CallActivity("ADShowMobileType", "ADShowMobileType");
}
void AdvertisingSystem::YinSiZhengCe() {
  CallActivity("YinSiZhengCe", "YinSiZhengCe");
}

namespace {
// The family by name, for tools that call a static operation by its name.
void describe_statics(engine::StaticBuilder& s) {
  s.op("ADShowKaiPing", &AdvertisingSystem::ADShowKaiPing);
  s.op("ADShowBanner", &AdvertisingSystem::ADShowBanner);
  s.op("ADShowReward", &AdvertisingSystem::ADShowReward);
  s.op("ADShowNative", &AdvertisingSystem::ADShowNative);
  s.op("ADShowNative_IntervalTime", &AdvertisingSystem::ADShowNative_IntervalTime);
  s.op("ADShowNative_IntervalNumber", &AdvertisingSystem::ADShowNative_IntervalNumber);
  s.op("ADShowChaPing", &AdvertisingSystem::ADShowChaPing);
  s.op("ADShowQuit", &AdvertisingSystem::ADShowQuit);
  s.op("ADShowMoreExciting", &AdvertisingSystem::ADShowMoreExciting);
  s.op("ADShowMobileType", &AdvertisingSystem::ADShowMobileType);
  s.op("YinSiZhengCe", &AdvertisingSystem::YinSiZhengCe);
}
}  // namespace
ENGINE_REGISTER_STATICS("AdvertisingSystem", describe_statics);
