#pragma once
// What each tile of the level screen tells the player beyond its number: the
// level's name, whether it has been won ("已完成", for the levels below the
// furthest one opened by winning) and the cash it pays. The texts go on the
// tile's children named "Name" and "Status"; a locked tile keeps its unlock
// button where the status would be, so its status is hidden.
//
// The names and rewards are the level screen's own copy of the gameplay
// levels' values, in level order.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

class LevelTiles : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> tiles;  // level 1 first
  std::vector<std::string> names;
  std::vector<int> rewards;  // cash paid for a win

  void on_start() override;
  void on_update() override;

  static void describe(engine::ClassBuilder<LevelTiles>& c);

 private:
  void Refresh();
};
