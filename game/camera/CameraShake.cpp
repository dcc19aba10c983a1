/*
 * Start records the centre and builds four generators; each frame then advances every generator
 * once and writes the centre plus their weighted sum, so offsets never add up over time. The big
 * pair shares one speed and the small pair another, while separate seeds keep x and y from moving
 * in step.
 */
#include "game/camera/CameraShake.h"

#include "platform/core/game_object.h"

ENGINE_REGISTER_COMPONENT(CameraShake);

void CameraShake::describe(engine::ClassBuilder<CameraShake>& c) {
  c.state("myTransform", &CameraShake::myTransform);
  c.state("initPos", &CameraShake::initPos);
  c.field("bigRadius", &CameraShake::bigRadius);
  c.field("bigSpeed", &CameraShake::bigSpeed);
  c.field("smallRadius", &CameraShake::smallRadius);
  c.field("smallSpeed", &CameraShake::smallSpeed);
  c.state("noiseBigX", &CameraShake::noiseBigX);
  c.state("noiseBigY", &CameraShake::noiseBigY);
  c.state("noiseSmallX", &CameraShake::noiseSmallX);
  c.state("noiseSmallY", &CameraShake::noiseSmallY);
}

void CameraShake::on_start() {
  myTransform = &game_object();
  initPos = transform().position();
  // Each draws its own seed, in this order, from the shared generator.
  noiseBigX = Noise(bigSpeed);
  noiseBigY = Noise(bigSpeed);
  noiseSmallX = Noise(smallSpeed);
  noiseSmallY = Noise(smallSpeed);
}

void CameraShake::on_update() {
  const float bigX = noiseBigX.Next();
  const float bigY = noiseBigY.Next();
  const float smallX = noiseSmallX.Next();
  const float smallY = noiseSmallY.Next();
  // With the default radii and both x samples at 0.5, x moves by 0.5 * 3 + 0.5 * 0.5 = 1.75; z
  // stays at its starting value.
  transform().set_position(initPos + engine::Vec3(bigX * bigRadius + smallX * smallRadius,
                                                  bigY * bigRadius + smallY * smallRadius, 0));
}
