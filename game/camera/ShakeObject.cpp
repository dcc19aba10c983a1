#include "game/camera/ShakeObject.h"

ENGINE_REGISTER_COMPONENT(ShakeObject);

void ShakeObject::describe(engine::ClassBuilder<ShakeObject>& c) {
  c.field("shakeTimer", &ShakeObject::shakeTimer);
  c.field("shakeAmount", &ShakeObject::shakeAmount);
}

void ShakeObject::ShakeCamera(float shakePower, float shakeDuration) {
  shakeTimer = shakeDuration;
  shakeAmount = shakePower;
}
