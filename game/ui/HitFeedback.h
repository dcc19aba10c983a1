#pragma once
// What a shot that lands shows: the hit marker over the crosshair for a
// moment with the hit sound, and a health bar over the enemy it hurt for a
// few seconds while he lives. A hit is seen as a fall in an enemy's health
// (soldiers, sentries, target cars) since the last frame, so it shows in the
// very frame the damage is done, whatever weapon did it.
//
// The hit sound plays from an audio source on the same object.

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

namespace engine {
class Slider;
}
class CarDamage;
class EnemyFireGrounded;
class EnemyShooting;

class HitFeedback : public engine::Component {
 public:
  engine::Ref<engine::GameObject> marker;
  std::vector<engine::Ref<engine::GameObject>> crosshairs;  // the marker sits over the shown one
  float markerSeconds = 0.15f;
  engine::ClipPtr hitSound;
  std::vector<engine::Ref<engine::Slider>> bars;  // one per hurt enemy shown at once
  float barSeconds = 3;
  float barHeight = 2.4f;  // metres above the enemy's origin

  void on_late_update() override;
  int hit_count() const { return hits; }

  static void describe(engine::ClassBuilder<HitFeedback>& c);

 private:
  struct Tracked {
    engine::Ref<engine::GameObject> enemy;
    float health = 0, full = 0;
    float barLeft = 0;  // seconds the bar still shows
  };
  Tracked* track(engine::GameObject& enemy, float health);  // health <= 0: dead
  void ShowBars();

  float markerLeft = 0;
  int hits = 0;  // hits seen since the scene started
  std::vector<Tracked> tracked;
  std::vector<engine::GameObject*> seen;  // scratch: enemies met this frame
  // Scratch lists of the enemies asked for each frame, kept for their storage.
  std::vector<EnemyFireGrounded*> soldiers_;
  std::vector<EnemyShooting*> shooters_;
  std::vector<CarDamage*> cars_;
};
