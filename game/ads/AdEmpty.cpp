#include "game/ads/AdEmpty.h"

#include <string>

#include "platform/core/log.h"

ENGINE_REGISTER_COMPONENT(AdEmpty);

bool AdEmpty::Request(std::string_view op) {
  AdEmpty* ad = Instance.get();
  if (!ad) return false;
  std::string error;
  if (engine::Registry::call(*ad, op, {}, &error)) return true;
  engine::Log::warning("AdEmpty: " + error);
  return false;
}
