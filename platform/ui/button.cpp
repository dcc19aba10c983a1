#include "platform/ui/button.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Button);

void Button::on_pointer_click(const PointerEvent&) {
  click();
}

void Button::click() {
  if (!interactable || !is_live()) return;
  Ref<Button> self(this);
  run_all(on_click);
  // A bound operation may have removed the button; listeners go with it.
  if (!self) return;
  const auto listeners = listeners_;
  for (const auto& l : listeners) l();
}

}  // namespace engine
