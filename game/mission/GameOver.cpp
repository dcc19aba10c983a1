/*
 * Logs each enabling of the panel and skips the advert request when no AdEmpty instance is live.
 */
#include "game/mission/GameOver.h"

#include "game/ads/AdEmpty.h"
#include "platform/core/log.h"

ENGINE_REGISTER_COMPONENT(GameOver);

void GameOver::on_enabled() {
  engine::Log::info("游戏结束");
  if (AdEmpty* ad = AdEmpty::Instance.get()) ad->ADShowChaPing();
}
