#include "game/mission/PicknDop.h"

#include "game/mission/GameManager.h"
#include "game/ui/UIManager1.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/settings_store.h"
#include "platform/physics/collider.h"

ENGINE_REGISTER_COMPONENT(PicknDop);

void PicknDop::on_trigger_enter(engine::Collider& other) {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  const engine::GameObject& thing = other.game_object();
  if (thing.compare_tag("Key")) {
    gm->UpdateObjective();
  } else if (thing.compare_tag("ParkingSpot")) {
    gm->DisablePlaneControls();  // stops the plane only when it is the active body
    gm->UpdateObjective();
  } else if (thing.compare_tag("Weapon")) {
    const std::string& name = thing.name();
    // The bazooka and the machine gun are offered for sale; the level goes on
    // while the purchase dialog is open.
    auto offer = [gm](int slot) {
      if (UIManager1* ui = gm->UIRef.get()) ui->ShowBuyGunDialouge(slot);
    };
    if (name == "uzi") {
      gun_num = 0;
      engine().settings().set("Weapon0", 1);
    } else if (name == "baz") {
      gun_num = 1;
      offer(1);
    } else if (name == "machine") {
      gun_num = 2;
      offer(2);
    }
    gm->UpdateObjective();
  }
}
