#include "game/vehicles/PlaneController.h"

ENGINE_REGISTER_COMPONENT(PlaneController);
