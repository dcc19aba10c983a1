#pragma once
// The cross-promotion plug-in on the host's side: obtained and initialised
// once with an application key, a device identifier, the host's activity
// and the name of the scene object that receives its messages; then asked to
// preload and show interstitials for numbered scenes and to send statistics.
//
// Unlike the advertising calls, nothing here catches: a failure (no host,
// no plug-in class, an exception inside the plug-in) reaches the caller as
// engine::HostError. The class is also a component so that a scene object
// can carry it and take the plug-in's messages by name.

#include <string>

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/host/host.h"

class CAWrapper : public engine::Component {
 public:
  // The plug-in's class on the host's side.
  static constexpr const char* kPluginClass = "mission.promo.CrossPromotion";

  // The plug-in's answer to "init"; false until an init has succeeded.
  static inline bool initialized = false;

  static void init(const std::string& appKey, const std::string& objectName,
                   const std::string& deviceID);
  static bool showInterstitial(int sceneID);
  static bool hasInterstitialForScene(int sceneID);
  static void loadInterstitialForScene(int sceneID);
  static void sendStatsOnPause(const std::string& deviceID);
  static void initialize(const std::string& appKey);

  // The plug-in's message to the carrying object; it needs no answer.
  void callBackButtonHandler(std::string message);

  // Drops the plug-in and the activity (tests start over).
  static void ResetForTests();

  static void describe(engine::ClassBuilder<CAWrapper>& c) {
    c.op("callBackButtonHandler", &CAWrapper::callBackButtonHandler);
    c.static_op("init", &CAWrapper::init);
    c.static_op("showInterstitial", &CAWrapper::showInterstitial);
    c.static_op("hasInterstitialForScene", &CAWrapper::hasInterstitialForScene);
    c.static_op("loadInterstitialForScene", &CAWrapper::loadInterstitialForScene);
    c.static_op("sendStatsOnPause", &CAWrapper::sendStatsOnPause);
    c.static_op("initialize", &CAWrapper::initialize);
  }

 private:
  static inline engine::HostRef activityContext;
  static inline engine::HostRef _plugin;
};
