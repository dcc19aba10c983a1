/*
 * Registers the camera framing component with the engine under its name.
 */
#include "game/mission/CamStats.h"

ENGINE_REGISTER_COMPONENT(CamStats);
