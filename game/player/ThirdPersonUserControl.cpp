#include "game/player/ThirdPersonUserControl.h"

ENGINE_REGISTER_COMPONENT(ThirdPersonUserControl);
