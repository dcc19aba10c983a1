/*
 * A one-shot reaction to a collision: the first touch by an object tagged "Player" latches
 * `fired`, then the burst, the hiding and the camera jolt all follow within the same call.
 */
#include "game/mission/MineBlast.h"

#include "game/camera/ShakeObject.h"
#include "platform/core/engine.h"
#include "platform/physics/collision.h"

ENGINE_REGISTER_COMPONENT(MineBlast);

void MineBlast::describe(engine::ClassBuilder<MineBlast>& c) {
  c.field("blast", &MineBlast::blast);
  c.field("hide", &MineBlast::hide);
  c.field("shake", &MineBlast::shake);
  c.field("shakePower", &MineBlast::shakePower);
  c.field("shakeDuration", &MineBlast::shakeDuration);
  c.state("fired", &MineBlast::fired);
}

void MineBlast::on_collision_enter(const engine::Collision& collision) {
  const engine::GameObject* other = collision.game_object;
  if (fired || !other || !other->compare_tag("Player")) return;
  // Latched before the effects run, so any later contact returns early and cannot repeat them.
  fired = true;
  if (blast)
    if (engine::GameObject* boom =
            engine().instantiate(blast, transform().position(), transform().rotation()))
      engine().destroy(*boom, 2);
  // References that resolve to nothing are skipped, so a gap in the list does not stop the
  // remaining parts from being hidden.
  for (const engine::Ref<engine::GameObject>& part : hide)
    if (engine::GameObject* o = part.get()) o->set_active(false);
  if (ShakeObject* s = shake.get()) s->ShakeCamera(shakePower, shakeDuration);
}
