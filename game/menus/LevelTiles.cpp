/*
 * Refreshes the tile texts at start and again on every frame, reading the win progress from the
 * settings store and the locked state from each tile's own button. Refresh works out the strings;
 * set_text touches a child only where its visibility or text differs, so an unchanged frame writes
 * nothing to the tiles.
 */
#include "game/menus/LevelTiles.h"

#include "platform/core/engine.h"
#include "platform/data/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"

ENGINE_REGISTER_COMPONENT(LevelTiles);

void LevelTiles::describe(engine::ClassBuilder<LevelTiles>& c) {
  c.field("tiles", &LevelTiles::tiles);
  c.field("names", &LevelTiles::names);
  c.field("rewards", &LevelTiles::rewards);
}

void LevelTiles::on_start() {
  Refresh();
}

void LevelTiles::on_update() {
  // A level can open while the screen is up (a rewarded video).
  Refresh();
}

namespace {
void set_text(engine::GameObject& tile, const char* child, const std::string& text, bool shown) {
  engine::GameObject* o = tile.find(child);
  if (!o) return;
  if (o->active_self() != shown) o->set_active(shown);
  if (auto* t = o->get_component<engine::Text>(); t && t->text != text) t->set_text(text);
}
}  // namespace

void LevelTiles::Refresh() {
  const int won_in_order = engine().settings().get("UnlockLevels");
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    engine::GameObject* tile = tiles[i].get();
    if (!tile) continue;
    const auto* button = tile->get_component<engine::Button>();
    // A tile without a button counts as open, so its status is shown.
    const bool open = !button || button->interactable;
    set_text(*tile, "Name", i < names.size() ? names[i] : std::string(), true);
    std::string status;
    // With 2 stored, tiles 0 and 1 get the won line and tile 2 shows only its reward.
    if (static_cast<int>(i) < won_in_order) status = "已完成\n";
    if (i < rewards.size()) status += "奖励 $" + std::to_string(rewards[i]);
    set_text(*tile, "Status", status, open);
  }
}
