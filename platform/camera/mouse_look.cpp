#include "platform/camera/mouse_look.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/virtual_input.h"
#include "platform/render/camera.h"
#include "platform/ui/settings_panel.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MouseLook);

bool MouseLook::wants_pointer(Engine& engine) {
  // A pause stops time and an open dialog slows it to a crawl; either needs
  // the pointer for its buttons.
  if (engine.clock().time_scale() < 0.5f) return false;
  const Camera* lens = Camera::main();
  const MouseLook* look = lens ? lens->game_object().get_component<MouseLook>() : nullptr;
  return look && look->is_live() && (!look->axis_x.empty() || !look->axis_y.empty());
}

void MouseLook::on_drag(const PointerEvent& e) {
  if (is_live()) pending_ += e.delta * drag_sensitivity;
}

void MouseLook::on_disabled() {
  pending_ = smoothed_ = owed_ = Vec2(0);
}

void MouseLook::on_update() {
  VirtualInput& input = engine().service<VirtualInput>();
  Vec2 turn = pending_;
  pending_ = Vec2(0);
  if (!axis_x.empty()) turn.x += input.axis(axis_x) * sensitivity_x;
  if (!axis_y.empty()) turn.y += input.axis(axis_y) * sensitivity_y;
  if (axes == Axes::MouseX) turn.y = 0;
  if (axes == Axes::MouseY) turn.x = 0;
  if (!std::isfinite(turn.x) || !std::isfinite(turn.y)) turn = Vec2(0);
  if (turn != Vec2(0)) {
    // The player's aim sensitivity and inverted aim, read as the movement
    // comes so that a change on the pause panel holds at once.
    const GameSettings settings = GameSettings::current(engine());
    turn *= settings.aim_factor();
    if (settings.invert_aim) turn.y = -turn.y;
  }

  if (smoothing) {
    // Ease out what is owed: each frame turns a share of it, so the sum of
    // the turns equals the movement made.
    owed_ += turn;
    const float share = std::clamp(smooth_time * Time::unscaled_delta_time(), 0.0f, 1.0f);
    turn = owed_ * share;
    owed_ -= turn;
    if (std::fabs(owed_.x) < 1e-4f && std::fabs(owed_.y) < 1e-4f) {
      turn += owed_;
      owed_ = Vec2(0);
    }
  }
  if (turn == Vec2(0)) return;

  Transform& self = transform();
  Vec3 e = self.local_euler_angles();
  float pitch = e.x > 180 ? e.x - 360 : e.x;
  // Moving up tilts up, which is a smaller pitch.
  pitch =
      std::clamp(pitch - turn.y, std::min(minimum_y, maximum_y), std::max(minimum_y, maximum_y));
  if (GameObject* body = character_body.get(); body && body != &game_object()) {
    Transform& b = body->transform();
    Vec3 be = b.euler_angles();
    be.y += turn.x;
    b.set_euler_angles(be);
    self.set_local_euler_angles(Vec3(pitch, e.y, e.z));
  } else {
    self.set_local_euler_angles(Vec3(pitch, e.y + turn.x, e.z));
  }
}

}  // namespace engine
