/*
 * Registers the level's data component, which carries no behaviour of its own.
 */
#include "game/mission/LevelStats.h"

ENGINE_REGISTER_COMPONENT(LevelStats);
