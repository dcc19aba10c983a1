/*
 * Turns its own object to the camera's yaw in each late step, unless the stick is pushed and no
 * live MouseLook is on the view. `held` is worked out afresh every time.
 */
#include "game/player/StickFrame.h"

#include <cmath>

#include "platform/camera/mouse_look.h"
#include "platform/core/engine.h"
#include "platform/input/virtual_input.h"
#include "platform/math/rotation.h"

ENGINE_REGISTER_COMPONENT(StickFrame);

void StickFrame::describe(engine::ClassBuilder<StickFrame>& c) {
  c.field("view", &StickFrame::view);
  c.field("horizontalAxis", &StickFrame::horizontalAxis);
  c.field("verticalAxis", &StickFrame::verticalAxis);
  c.field("restDeflection", &StickFrame::restDeflection);
  c.state("held", &StickFrame::held);
}

void StickFrame::on_start() {
  take_view_heading();
}

void StickFrame::take_view_heading() {
  engine::GameObject* camera = view.get();
  if (!camera) return;
  engine::Vec3 flat = camera->transform().forward();
  flat.y = 0;
  // Looking straight down or up there is no heading to take: keep the last.
  if (std::hypot(flat.x, flat.z) < 1e-4f) return;
  // Measured from +z towards +x: a view along +x gives atan2(1, 0), or 90 degrees. The shortened
  // length does not matter, as only the ratio counts.
  const float yaw = std::atan2(flat.x, flat.z) * 180.0f / 3.14159265f;
  transform().set_rotation(engine::quat_from_euler(engine::Vec3(0, yaw, 0)));
}

void StickFrame::on_late_update() {
  const engine::VirtualInput& input = engine().service<engine::VirtualInput>();
  const float h = horizontalAxis.empty() ? 0.0f : input.axis(horizontalAxis);
  const float v = verticalAxis.empty() ? 0.0f : input.axis(verticalAxis);
  // Both axes count together: 0.04 on each gives about 0.057, which is past the default 0.05.
  const bool pushed = std::hypot(h, v) > restDeflection;
  engine::GameObject* camera = view.get();
  const auto* look = camera ? camera->get_component<engine::MouseLook>() : nullptr;
  const bool aiming = look && look->is_live();
  held = pushed && !aiming;
  if (!held) take_view_heading();
}
