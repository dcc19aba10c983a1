#include "game/mission/GunAttributes.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/data/settings_store.h"

ENGINE_REGISTER_COMPONENT(GunAttributes);

void GunAttributes::on_start() {
  ReadStoredUnlock();
}

void GunAttributes::ReadStoredUnlock() {
  // Only ever unlocks: a stored 0 never locks a gun the scene left open.
  if (gunNumb != 1 && engine().settings().get("Gun" + std::to_string(gunNumb)) == 1) locked = false;
}
