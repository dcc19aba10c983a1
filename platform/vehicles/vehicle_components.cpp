// Registration of the ready-made vehicle components.

#include "platform/vehicles/aeroplane_audio.h"
#include "platform/vehicles/aeroplane_controller.h"
#include "platform/vehicles/aeroplane_user_input.h"
#include "platform/vehicles/car_chase_camera.h"
#include "platform/vehicles/car_controller.h"

namespace engine {

// Registers five vehicle classes with the engine, two for cars and three for aeroplanes, one macro
// use per class, so that scene data can name them as components.
ENGINE_REGISTER_COMPONENT(CarController);
ENGINE_REGISTER_COMPONENT(CarChaseCamera);
ENGINE_REGISTER_COMPONENT(AeroplaneController);
ENGINE_REGISTER_COMPONENT(AeroplaneUserInput);
ENGINE_REGISTER_COMPONENT(AeroplaneAudio);

}  // namespace engine
