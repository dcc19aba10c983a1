#pragma once
// The soldier of the test level (tests/game/data/scenes/GamePlay.json) on
// foot: his locomotion, controller and weapons, driven through the virtual
// stick and buttons as the on-screen controls would.

#include <algorithm>
#include <string>
#include <vector>

#include "game/player/PlayerController.h"
#include "game/player/ThirdPersonCharacter.h"
#include "game/player/ThirdPersonUserControl.h"
#include "platform/anim/animator.h"
#include "platform/camera/mouse_look.h"
#include "platform/camera/smooth_follow.h"
#include "platform/input/virtual_input.h"
#include "platform/physics/rigid_body.h"
#include "tests/game/support/level_fixture.h"

namespace game_testing {

class SoldierTest : public LevelTest {
 protected:
  GameObject& soldier() { return at("Player"); }
  PlayerController& pc() { return *soldier().get_component<PlayerController>(); }
  ThirdPersonCharacter& tpc() { return *soldier().get_component<ThirdPersonCharacter>(); }
  ThirdPersonUserControl& tpu() { return *soldier().get_component<ThirdPersonUserControl>(); }
  engine::Animator& animator() { return *soldier().get_component<engine::Animator>(); }
  engine::RigidBody& body() { return *soldier().get_component<engine::RigidBody>(); }
  engine::VirtualInput& input() { return engine().service<engine::VirtualInput>(); }
  engine::Vec3 position() { return soldier().transform().position(); }

  void stick(float h, float v) {
    input().set_axis("Horizontal1", h);
    input().set_axis("Vertical1", v);
  }

  // Horizontal speed over `s` seconds after `settle` seconds of walking.
  float walked_speed(double settle = 1.0, double s = 2.0) {
    seconds(settle);
    engine::Vec3 from = position();
    seconds(s);
    engine::Vec3 d = position() - from;
    d.y = 0;
    return glm::length(d) / static_cast<float>(s);
  }

  // Copies of a template standing in the scene now.
  int copies(const std::string& name) {
    int n = 0;
    for (GameObject* r : engine().roots())
      if (r->name() == name && !r->removal_pending()) ++n;
    return n;
  }

  // Game times at which new copies of `name` appeared, frame by frame. A copy
  // counts as new when it was not standing in the frame before, so shots that
  // hit something and vanish are still counted.
  std::vector<double> shot_times(const std::string& name, int frames_to_run) {
    std::vector<double> times;
    std::vector<engine::Handle> before = standing(name);
    for (int i = 0; i < frames_to_run; ++i) {
      frame();
      std::vector<engine::Handle> now = standing(name);
      for (const engine::Handle& h : now)
        if (std::find(before.begin(), before.end(), h) == before.end())
          times.push_back(engine().clock().time());
      before = std::move(now);
    }
    return times;
  }

  std::vector<engine::Handle> standing(const std::string& name) {
    std::vector<engine::Handle> found;
    for (GameObject* r : engine().roots())
      if (r->name() == name && !r->removal_pending()) found.push_back(r->handle());
    return found;
  }
};

}  // namespace game_testing
