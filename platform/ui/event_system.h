#pragma once
// Pointer events from the mouse and from fingers, delivered to widgets in the
// input phase of the frame (first in a frame), so a click's bound operations
// run before any per-frame callback.
//
// Feeding: pointer_down / pointer_move / pointer_up queue an event for the
// next input phase (positions in screen pixels, origin bottom-left, y up).
// Several pointers may be down at once; each keeps the widget it went down
// on until it is lifted, wherever it moves.
//
// Hit test: the topmost widget under the point whose object is active and
// has a RectTransform and either a live Graphic with raycastTarget set or a
// live pointer or drag handler. Canvases are ordered by sortingOrder, then
// scene order; inside a canvas later siblings and children lie on top of
// earlier ones (drawing order). The event then goes to the nearest object,
// from the one hit upwards, that has a live PointerHandler or DragHandler,
// and to every such live component on it:
//  - down: on_pointer_down;
//  - move while down: on_begin_drag on the first movement, then on_drag with
//    the movement since the last event of that pointer;
//  - up: on_end_drag if it moved, on_pointer_up, and on_pointer_click when
//    the pointer is lifted over the same object it went down on.

#include <map>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/subsystem.h"
#include "platform/ui/pointer_event.h"

namespace engine {

class EventSystem : public Subsystem {
 public:
  explicit EventSystem(Engine& engine) : engine_(engine) {}
  static EventSystem& get();

  // After the virtual input has opened the frame.
  int order() const override { return -50; }
  void input(Engine&) override;

  void pointer_down(int pointer_id, const Vec2& position);
  void pointer_move(int pointer_id, const Vec2& position);
  void pointer_up(int pointer_id, const Vec2& position);

  // The topmost widget object under `position` (see above), or null.
  GameObject* hit_test(const Vec2& position) const;
  // The object that would receive a pointer going down at `position`.
  GameObject* target_at(const Vec2& position) const;
  // Whether a pointer is down, and the object it went down on (null if none
  // or gone).
  bool is_down(int pointer_id) const { return pointers_.contains(pointer_id); }
  GameObject* pressed_object(int pointer_id) const;
  // Whether any pointer is down on `object` now (a button's pressed look).
  bool is_pressed(const GameObject& object) const;
  // Where a pointer that is down was last; false when it is not down.
  bool position_of(int pointer_id, Vec2* position) const;
  // Pointers still down whose widget is gone or hidden (a panel switched
  // under a held finger), with their last places.
  std::vector<std::pair<int, Vec2>> orphaned_pointers() const;
  // Gives a pointer that is down to another widget: its later moves and its
  // release go there (a stick taking over the finger of a stick that was
  // hidden under it). The new widget is told nothing here; it takes the
  // pointer up itself.
  void hand_over(int pointer_id, GameObject& to);

  // Whether the last press came from a finger rather than the mouse, so
  // that what the screen tells the player speaks of the controls in his
  // hands (a phone's browser is not a phone to the rest of the game).
  // The widget driver's presses leave it as it was.
  bool last_press_was_finger() const { return last_press_finger_; }

  // The live components of `o` that are handlers of kind H.
  template <class H>
  static std::vector<Ref<Component>> live_handlers(const GameObject& o) {
    std::vector<Ref<Component>> out;
    for (const auto& c : o.components())
      if (c->is_live() && dynamic_cast<H*>(c.get())) out.emplace_back(c.get());
    return out;
  }

 private:
  enum class Kind { Down, Move, Up };
  struct Queued {
    Kind kind;
    int pointer;
    Vec2 position;
  };
  struct Pointer {
    Ref<GameObject> target;
    Vec2 press_position{0};
    Vec2 last_position{0};
    bool dragging = false;
  };
  void down(int id, const Vec2& p);
  void move(int id, const Vec2& p);
  void up(int id, const Vec2& p);

  Engine& engine_;
  std::vector<Queued> queue_;
  std::map<int, Pointer> pointers_;
  bool last_press_finger_ = false;
};

}  // namespace engine
