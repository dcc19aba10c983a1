#pragma once
// The frame the walking stick is read in: an object that takes the view's
// heading (yaw only) while the stick rests, and keeps it while the stick is
// pushed. The body's user control reads the stick against this object in
// place of the camera itself (its `m_Cam`).
//
// Why: the follow camera swings round behind the body as the body turns.
// Read against the camera, a stick held at an angle turns the body, the
// camera follows, the stick's direction turns with it, and the body walks a
// circle. Held while pushed, a stick held one way walks that way, steadily,
// until it is let go; the next push is taken in the view of that moment.
//
// While the player aims (a live MouseLook on the view turns it by hand) the
// frame follows the view at once, so the stick walks where the crosshair
// looks.

#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

class StickFrame : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<StickFrame>& c);

  void on_start() override;
  void on_late_update() override;

  engine::Ref<engine::GameObject> view;        // the camera whose heading is taken
  std::string horizontalAxis = "Horizontal1";  // the stick's axes
  std::string verticalAxis = "Vertical1";
  float restDeflection = 0.05f;  // below this the stick counts as let go

 private:
  void take_view_heading();
  bool held = false;  // the stick is pushed and the heading kept
};
