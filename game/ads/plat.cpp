#include "game/ads/plat.h"

#include "game/ads/AdEmpty.h"
#include "platform/core/log.h"

ENGINE_REGISTER_COMPONENT(plat);

void plat::on_start() {
  self = &game_object();
  // The channel is the process's, detected by the live facade when it came
  // alive; without a facade it is the default one.
  if (AdEmpty::CurrentPlatform() != AdEmpty::platformName::OPPO) {
    game_object().set_active(false);
    engine::Log::info("成功设置");
  }
}
