/*
 * Shows or hides the figure's pieces once at start from the stored clothing keys; any value other
 * than 1 hides a piece.
 */
#include "game/menus/StoredOutfit.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/data/settings_store.h"

ENGINE_REGISTER_COMPONENT(StoredOutfit);

void StoredOutfit::describe(engine::ClassBuilder<StoredOutfit>& c) {
  c.field("pieces", &StoredOutfit::pieces);
}

void StoredOutfit::on_start() {
  engine::SettingsStore& store = engine().settings();
  // An empty entry still uses up its index, so later pieces keep their own keys.
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (engine::GameObject* piece = pieces[i].get())
      piece->set_active(store.get("Clothes" + std::to_string(i)) == 1);
}
