#include "game/player/ThirdPersonCharacter.h"

ENGINE_REGISTER_COMPONENT(ThirdPersonCharacter);
