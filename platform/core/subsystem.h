#pragma once
// Engine services that take part in the frame (physics, animation, widgets,
// input, audio, drawing). Each is made on first use through
// Engine::service<T>() and lives as long as the engine.

namespace engine {

class Engine;

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  // Lower runs first within each phase.
  virtual int order() const { return 0; }
  // Phase 1: pointer, key and gamepad events.
  virtual void input(Engine&) {}
  // Phase 2, once per fixed step after the fixed-step callbacks: simulate
  // `dt` seconds and deliver the step's contact events.
  virtual void fixed_step(Engine&, float /*dt*/) {}
  // Phase 5: animators evaluate and root-motion callbacks run.
  virtual void animate(Engine&, float /*dt*/) {}
  // Phase 8: draw, when there is a window.
  virtual void render(Engine&) {}
  // Just before the running scene's objects are removed for a new scene.
  virtual void scene_unloading(Engine&) {}
};

}  // namespace engine
