#pragma once
// A button: a click (pointer down and up on it) runs the operations bound in
// the scene file (`onClick`, bound_call.h), then the listeners added from
// code. A button that is not interactable ignores clicks; it still catches
// the pointer, so nothing behind it is clicked either.

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/ui/bound_call.h"
#include "platform/ui/pointer_event.h"

namespace engine {

class Button : public Component, public PointerHandler {
 public:
  bool interactable = true;
  std::vector<BoundCall> on_click;

  // Listeners from code, run after the bound operations in the order added.
  void add_listener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void remove_all_listeners() { listeners_.clear(); }

  // What a click does when it reaches a live, interactable button.
  void click();

  void on_pointer_click(const PointerEvent&) override;

  static void describe(ClassBuilder<Button>& c) {
    c.field("interactable", &Button::interactable);
    c.field("onClick", &Button::on_click);
  }

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
