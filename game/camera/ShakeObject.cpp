#include "game/camera/ShakeObject.h"

#include "platform/core/engine.h"
#include "platform/math/random.h"

ENGINE_REGISTER_COMPONENT(ShakeObject);

void ShakeObject::describe(engine::ClassBuilder<ShakeObject>& c) {
  c.field("shakeTimer", &ShakeObject::shakeTimer);
  c.field("shakeAmount", &ShakeObject::shakeAmount);
  c.op("ShakeCamera", &ShakeObject::ShakeCamera);
}

void ShakeObject::ShakeCamera(float shakePower, float shakeDuration) {
  shakeTimer = shakeDuration;
  shakeAmount = shakePower;
}

void ShakeObject::on_update() {
  if (shakeTimer < 0) return;
  const float dt = engine::Time::delta_time();
  // While time stands still (pause, end panels) the shake freezes with its
  // time left: jolting on would drift the camera away frame after frame,
  // since nothing that pulls it back runs without fixed steps.
  if (dt <= 0) return;
  const engine::Vec2 offset = engine::Random::inside_unit_circle() * shakeAmount;
  transform().translate(engine::Vec3(offset.x, offset.y, 0));
  shakeTimer -= dt;
}
