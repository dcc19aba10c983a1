#include "game/player/PlayerController.h"

ENGINE_REGISTER_COMPONENT(PlayerController);
