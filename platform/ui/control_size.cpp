/*
 * Records the scene's widget sizes, stick ranges and places at start, then writes each of them
 * anew from those records whenever the stored percentage is applied. Since the result is record
 * times share, not current value times share, repeated changes do not build up. Widgets that have
 * gone since the start are passed over through their refs.
 */
#include "platform/ui/control_size.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/data/settings_store.h"
#include "platform/ui/settings_panel.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ControlSize);

void ControlSize::on_start() {
  sizes_.clear();
  ranges_.clear();
  places_.clear();
  for (const Ref<GameObject>& c : controls) {
    GameObject* o = c.get();
    if (!o) continue;
    if (auto* rt = o->get_component<RectTransform>())
      places_.emplace_back(Ref<RectTransform>(rt), rt->anchored_position());
    for (RectTransform* rt : o->get_components_in_children<RectTransform>(true))
      sizes_.emplace_back(Ref<RectTransform>(rt), rt->size_delta);
    for (Joystick* stick : o->get_components_in_children<Joystick>(true))
      ranges_.emplace_back(Ref<Joystick>(stick), stick->movement_range);
  }
  // All records must be taken before this first Apply, which overwrites the very values they are
  // read from.
  started_ = true;
  Apply();
}

void ControlSize::Apply() {
  // Before start the scene sizes are not taken yet; start applies it then.
  if (!started_) return;
  const float scale =
      static_cast<float>(GameSettings::read(engine().settings()).control_size) / 100.0f;
  for (const auto& [rt, size] : sizes_)
    if (RectTransform* r = rt.get()) r->size_delta = size * scale;
  // At 130 percent an offset of (-100, 80) becomes (-130, 104); at 50 percent the factor is held
  // at 1 and the offset stays.
  for (const auto& [rt, place] : places_)
    if (RectTransform* r = rt.get()) r->set_anchored_position(place * std::max(scale, 1.0f));
  for (const auto& [stick, range] : ranges_)
    if (Joystick* j = stick.get()) j->movement_range = range * scale;
}

void ControlSize::apply_all(Engine& engine) {
  for (ControlSize* c : engine.find_objects_of_type<ControlSize>()) c->Apply();
}

}  // namespace engine
