/*
 * Keeps one plug-in handle and one success flag for the whole process and passes calls on to the
 * host's plug-in. init has to come first: without it showInterstitial returns false and the
 * preload and statistics calls do nothing.
 */
#include "game/ads/CAWrapper.h"

#include "platform/core/engine.h"
#include "platform/host/host_bridge.h"

ENGINE_REGISTER_COMPONENT(CAWrapper);

namespace {
engine::HostBridge& host() {
  return engine::Engine::current().service<engine::HostBridge>();
}
}  // namespace

void CAWrapper::init(const std::string& appKey, const std::string& objectName,
                     const std::string& deviceID) {
  activityContext = host().current_activity();
  // Stored before "init" is called, so a plug-in that answers false still has a handle: preloading
  // and statistics reach it, while showInterstitial stays refused.
  _plugin = std::get<engine::HostRef>(
      host().call_static(kPluginClass, "instance", {}, engine::HostType::Object));
  // The plug-in takes the device before the activity and the object's name
  // last: not the order of this operation's own parameters.
  const engine::HostValue answer = host().call(
      _plugin, "init", {appKey, deviceID, activityContext, objectName}, engine::HostType::Bool);
  initialized = std::get<bool>(answer);
}

bool CAWrapper::showInterstitial(int sceneID) {
  if (!initialized) return false;
  return std::get<bool>(
      host().call(_plugin, "showInterstitial", {sceneID}, engine::HostType::Bool));
}

// Answers true for every scene without asking the plug-in, even before init.
bool CAWrapper::hasInterstitialForScene(int) {
  return true;
}

void CAWrapper::loadInterstitialForScene(int sceneID) {
  if (!_plugin) return;
  host().call(_plugin, "loadInterstitialForScene", {sceneID}, engine::HostType::Void);
}

void CAWrapper::sendStatsOnPause(const std::string& deviceID) {
  if (!_plugin) return;
  host().call(_plugin, "sendStatsOnPause", {deviceID}, engine::HostType::Void);
}

// Does nothing; init is the operation that obtains the plug-in.
void CAWrapper::initialize(const std::string&) {}

void CAWrapper::callBackButtonHandler(std::string) {}

void CAWrapper::ResetForTests() {
  activityContext.reset();
  _plugin.reset();
  initialized = false;
}
