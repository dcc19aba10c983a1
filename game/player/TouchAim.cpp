#include "game/player/TouchAim.h"

#include <algorithm>

#include "platform/core/app_settings.h"
#include "platform/core/engine.h"
#include "platform/ui/settings_panel.h"

ENGINE_REGISTER_COMPONENT(TouchAim);

void TouchAim::describe(engine::ClassBuilder<TouchAim>& c) {
  c.field("objectToRotateH", &TouchAim::objectToRotateH);
  c.field("objectToRotateV", &TouchAim::objectToRotateV);
  c.state("orbitX", &TouchAim::orbitX);
  c.state("orbitY", &TouchAim::orbitY);
  c.field("minOrbitY", &TouchAim::minOrbitY);
  c.field("maxOrbitY", &TouchAim::maxOrbitY);
  c.field("orbitXSpeed", &TouchAim::orbitXSpeed);
  c.field("orbitYSpeed", &TouchAim::orbitYSpeed);
  c.field("smoothing", &TouchAim::smoothing);
  c.state("orbitPosition", &TouchAim::orbitPosition);
  c.state("orbitRotationH", &TouchAim::orbitRotationH);
  c.state("orbitRotationV", &TouchAim::orbitRotationV);
}

void TouchAim::on_start() {
  engine().service<engine::AppSettings>().set_target_frame_rate(60);
  if (engine::GameObject* h = objectToRotateH.get()) orbitX = h->transform().local_euler_angles().y;
  if (engine::GameObject* v = objectToRotateV.get()) {
    // Angles read back in [0, 360): a slight upward tilt is 350. Taken as it
    // reads, the first drag would clamp it to the lowest downward tilt and
    // snap the aim to the ground; as -10 it stays where the scene put it.
    const float pitch = v->transform().local_euler_angles().x;
    orbitY = pitch > 180 ? pitch - 360 : pitch;
  }
}

void TouchAim::OnDrag(const engine::PointerEvent& data) {
  // The player's aim sensitivity scales both axes; inverted aim turns the
  // vertical drag round (dragging up tilts down).
  const engine::GameSettings settings = engine::GameSettings::current(engine());
  const float scale = smoothing * settings.aim_factor();
  orbitX += data.delta.x * scale;
  orbitY -= data.delta.y * scale * (settings.invert_aim ? -1.0f : 1.0f);
  orbitY = std::clamp(orbitY, minOrbitY, maxOrbitY);

  if (engine::GameObject* h = objectToRotateH.get()) {
    orbitRotationH = engine::quat_from_euler(engine::Vec3(0, orbitX, 0));
    h->transform().set_rotation(orbitRotationH);
  }
  if (engine::GameObject* v = objectToRotateV.get()) {
    const engine::Vec3 now = v->transform().euler_angles();
    orbitRotationV = engine::Vec3(orbitY, now.y, now.z);
    v->transform().set_euler_angles(orbitRotationV);
  }
}
