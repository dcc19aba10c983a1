/*
 * Registers the weapon's data component, which carries no behaviour of its own.
 */
#include "game/mission/WeaponStats.h"

ENGINE_REGISTER_COMPONENT(WeaponStats);
