#pragma once
// Dresses a display figure in the outfit last chosen on the outfit screen,
// as the mission controller dresses the soldier of a level: piece i shows
// exactly when stored "Clothes"+i is 1. The main menu's soldier carries it,
// so the menus and the level show the same man in the same clothes. It
// dresses him once, before his first frame; a missing piece is skipped.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

class StoredOutfit : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<StoredOutfit>& c);

  void on_start() override;

  // The figure's pieces, by piece index (0 to 6).
  std::vector<engine::Ref<engine::GameObject>> pieces;
};
