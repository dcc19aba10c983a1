/*
 * Copies the stored "Cash" setting into a text, writing it again only when the number has changed.
 */
#include "game/ui/HudCash.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/data/settings_store.h"
#include "platform/ui/graphic.h"

ENGINE_REGISTER_COMPONENT(HudCash);

void HudCash::describe(engine::ClassBuilder<HudCash>& c) {
  c.field("text", &HudCash::text);
  c.state("shown", &HudCash::shown);
  c.state("once", &HudCash::once);
}

void HudCash::on_update() {
  engine::Text* t = text.get();
  if (!t) return;
  const int cash = engine().settings().get("Cash");
  // Until once is set, the text is written even if the cash already equals shown.
  if (once && cash == shown) return;
  once = true;
  shown = cash;
  t->set_text(std::to_string(cash));
}
