#pragma once
// The death both kinds of enemy die: the "Dead" trigger on the animator, the
// capsule (or else box) collider switched off so that nothing hits the body
// again, out of the objective's object tree (the mission controller counts
// the children left there), removal after `removal_delay` seconds of game
// time, and the mission controller asked to re-check the objective.

namespace engine {
class Component;
class Animator;
}  // namespace engine

class EnemyDeath {
 public:
  static void Begin(engine::Component& enemy, engine::Animator* animator, float removal_delay);
};
