/*
 * Each fixed step turns the two stick axes into one world vector and passes it to the character's
 * Move at once. Reset and Restore open and close that path through takeHorizontalInput.
 */
#include "game/player/ThirdPersonUserControl.h"

#include "game/player/ThirdPersonCharacter.h"
#include "platform/core/engine.h"
#include "platform/input/virtual_input.h"

ENGINE_REGISTER_COMPONENT(ThirdPersonUserControl);

void ThirdPersonUserControl::describe(engine::ClassBuilder<ThirdPersonUserControl>& c) {
  c.field("takeHorizontalInput", &ThirdPersonUserControl::takeHorizontalInput);
  c.state("m_Character", &ThirdPersonUserControl::m_Character);
  c.field("m_Cam", &ThirdPersonUserControl::m_Cam);
  c.state("m_CamForward", &ThirdPersonUserControl::m_CamForward);
  c.state("m_Move", &ThirdPersonUserControl::m_Move);
  c.op("Reset", &ThirdPersonUserControl::Reset);
  c.op("Restore", &ThirdPersonUserControl::Restore);
}

void ThirdPersonUserControl::on_start() {
  m_Character = game_object().get_component<ThirdPersonCharacter>();
}

void ThirdPersonUserControl::Reset() {
  takeHorizontalInput = false;
  invoke("Restore", 1);
}

void ThirdPersonUserControl::Restore() {
  takeHorizontalInput = true;
}

void ThirdPersonUserControl::on_fixed_update() {
  // Leaving before m_Move is written keeps the last requested move readable through move().
  if (!takeHorizontalInput) return;
  const engine::VirtualInput& input = engine().service<engine::VirtualInput>();
  const float h = input.axis("Horizontal1");
  const float v = input.axis("Vertical1");

  if (engine::GameObject* cam = m_Cam.get()) {
    const engine::Transform& view = cam->transform();
    engine::Vec3 flat = view.forward();
    // Dropping y and normalizing keeps the forward push at full strength whatever the camera's
    // tilt: looking 60 degrees down leaves a flat length of 0.5, which is brought back to 1.
    flat.y = 0;
    m_CamForward = engine::normalized(flat);
    m_Move = v * m_CamForward + h * view.right();
  } else {
    m_Move = v * engine::kForward + h * engine::kRight;
  }
  // A full diagonal push can be about 1.41 long; Move takes it as 1.
  if (ThirdPersonCharacter* character = m_Character.get()) character->Move(m_Move, false, false);
}
