/*
 * Registers the outfit record component with the engine under its name.
 */
#include "game/mission/ClothesStats.h"

ENGINE_REGISTER_COMPONENT(ClothesStats);
