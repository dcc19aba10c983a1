#pragma once
// Where to go: the current objective's line under the countdown ("到达集合点
// · 42 m") and a marker over it in the world, or an arrow at the screen's
// edge pointing round to it when it lies behind or off the screen. The
// objective is the live mission's current one, the place the level's own
// pointer arrow points at; an objective that is a group of enemies points
// at the nearest one still standing, and its line counts those left.
//
// The line's words come from `names` / `texts` by the objective object's
// name; an objective not listed shows its distance only.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"

namespace engine {
class Text;
}

class HudObjective : public engine::Component {
 public:
  engine::Ref<engine::Text> text;
  engine::Ref<engine::GameObject> marker;     // over the objective when on screen
  engine::Ref<engine::Text> markerDistance;   // "42 m" under the marker
  engine::Ref<engine::GameObject> edgeArrow;  // at the edge when it is not
  std::vector<std::string> names;
  std::vector<std::string> texts;
  float markerHeight = 2.5f;  // metres above the objective
  float edgeMargin = 60;      // reference pixels between the edge arrow and the edge
  // Reference pixels under the safe area's top that the marker stays below,
  // so that a far objective on the horizon never hides the countdown and
  // the objective line; it then hovers over the way there.
  float topClear = 180;

  void on_late_update() override;

  // The objective's words (by its name), or empty.
  std::string Describe(const engine::GameObject& objective) const;
  // Where the current objective is now, and how many enemies it has left
  // (0 for a place); false when there is none.
  static bool Target(engine::GameObject& objective, const engine::Vec3& from, engine::Vec3& where,
                     int& enemies_left);

  static void describe(engine::ClassBuilder<HudObjective>& c);

 private:
  void Place(const engine::Vec3& where, float metres);
};
