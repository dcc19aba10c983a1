/*
 * Toasts come from comparing this frame's objective index, cash and weapon flags with the values
 * kept from the previous frame. A difference calls Show, which other code can also call through
 * the registered operation; the end of on_late_update then stores the new values and counts the
 * toast down.
 */
#include "game/ui/HudToast.h"

#include <algorithm>

#include "game/mission/GameManager.h"
#include "game/ui/HudObjective.h"
#include "platform/core/engine.h"
#include "platform/data/settings_store.h"
#include "platform/ui/graphic.h"

ENGINE_REGISTER_COMPONENT(HudToast);

void HudToast::describe(engine::ClassBuilder<HudToast>& c) {
  c.field("toast", &HudToast::toast);
  c.field("text", &HudToast::text);
  c.field("objectives", &HudToast::objectives);
  c.field("weaponNames", &HudToast::weaponNames);
  c.field("seconds", &HudToast::seconds);
  c.state("left", &HudToast::left);
  c.state("shown", &HudToast::shown);
  c.op("Show", &HudToast::Show);
}

// Restarts the full display time on each call. When several changes fall in one frame, the last
// call's line stays, while `shown` counts them all.
void HudToast::Show(const std::string& line) {
  ++shown;
  left = seconds;
  if (engine::Text* t = text.get()) t->set_text(line);
  if (engine::GameObject* o = toast.get()) o->set_active(true);
}

void HudToast::on_late_update() {
  const GameManager* gm = GameManager::instance.get();
  const engine::SettingsStore& store = engine().settings();
  const int now_objective = gm ? gm->current_Objective : 0;
  const int now_cash = store.get("Cash");
  std::vector<int> now_owned(weaponNames.size());
  for (std::size_t i = 0; i < now_owned.size(); ++i)
    now_owned[i] = store.get("Weapon" + std::to_string(i));
  // The first frame only records a baseline, so progress already stored is not announced as new.
  if (started) {
    // Only a forward step counts, and the old index names what was finished: going from 1 to 2
    // describes objective 1.
    if (gm && now_objective > objective && objective >= 0 &&
        objective < static_cast<int>(gm->objectives.size())) {
      std::string what;
      if (const engine::GameObject* done =
              gm->objectives[static_cast<std::size_t>(objective)].get())
        if (const HudObjective* words = objectives.get()) what = words->Describe(*done);
      Show(what.empty() ? "目标完成" : "完成：" + what);
    }
    for (std::size_t i = 0; i < now_owned.size(); ++i)
      if (now_owned[i] == 1 && owned[i] != 1) Show("获得 " + weaponNames[i]);
    if (now_cash < cash) Show("已购买 -$" + std::to_string(cash - now_cash));
  }
  started = true;
  objective = now_objective;
  cash = now_cash;
  owned = std::move(now_owned);
  // Unscaled time lets a toast run out even while the game's time scale is 0.
  left = std::max(0.0f, left - engine().clock().unscaled_delta_time());
  if (engine::GameObject* o = toast.get(); o && left <= 0 && o->active_self()) o->set_active(false);
}
