#pragma once
// The engine: the running scene's objects, the frame loop, the clock, delayed
// calls and routines, scene loading and the services.
//
// One frame (Engine::step) runs in this order:
//  1. input: pointer, key and gamepad events reach widgets and virtual input
//     (a button's click runs its bound operations here);
//  2. the fixed steps due from accumulated scaled time, each: fixed-step
//     callbacks, one physics step, then that step's trigger, collision and
//     particle-hit events;
//  3. start for components that have not started, then per-frame callbacks;
//  4. delayed calls and routines whose time has come, in due order;
//  5. animators evaluate; root-motion callbacks run;
//  6. after-update callbacks;
//  7. removals are flushed; a finished scene load replaces the scene;
//  8. drawing, when there is a window.
// Objects created, removed, enabled or disabled while a list is walked take
// their place in (or leave) the lists safely: a component that goes live
// during a walk first runs in the next frame.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/subsystem.h"
#include "platform/core/template_pool.h"
#include "platform/data/field_codec.h"
#include "platform/time/clock.h"
#include "platform/time/scheduler.h"

namespace engine {

class SceneLoader;
class Prefab;
class SettingsStore;

// An asynchronous scene load, as seen by whoever asked for it.
struct SceneLoad {
  std::string scene;
  bool done = false;    // the load finished (replaced the scene, or failed)
  bool failed = false;  // the scene could not be loaded; the old one stays
  std::string error;
};

class Engine {
 public:
  struct Options {
    std::filesystem::path assets_dir;  // holds scenes/ and templates/
    // Folder of the settings store; empty keeps progress in memory only.
    std::filesystem::path data_dir;
  };
  explicit Engine(Options options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that game code runs in (the one most recently made).
  static Engine& current();
  static bool has_current();

  // The frame loop.
  void step(float real_dt);
  void run_frames(int count, float real_dt);
  // Runs frames of `real_dt` until `seconds` of real frame time have passed.
  void run_seconds(double seconds, float real_dt);

  Clock& clock() { return clock_; }
  // True while step() runs a frame.
  bool in_frame() const { return in_frame_; }
  Scheduler& scheduler() { return scheduler_; }
  const std::filesystem::path& assets_dir() const { return options_.assets_dir; }

  // Objects.
  GameObject& create_object(std::string name, GameObject* parent = nullptr);
  // Removes the object and its children at the end of this frame, or after
  // `delay` seconds of scaled time. Their components get on_removed.
  void destroy(GameObject& object, float delay = 0);
  void destroy(Component& component);
  // Keeps a root object through scene loads.
  void keep_across_loads(GameObject& object);
  // The scene's root objects in the order they joined the scene.
  const std::vector<GameObject*>& roots() const {
    if (root_gaps_) compact_roots();
    return roots_;
  }
  // The first active object of this name anywhere in the scene.
  GameObject* find(std::string_view name) const;
  // An object by its path from the scene root ("Canvas/Panel/Button"),
  // active or not.
  GameObject* find_by_path(std::string_view path) const;
  // Active objects of this tag, in scene order. The answers of this and of
  // find_objects_of_type are kept between calls and drawn again only when
  // the scene's shape changed, something was removed or a tag was set, so
  // that a system asking every frame walks nothing; activation is checked
  // on each call.
  std::vector<GameObject*> find_with_tag(std::string_view tag) const;
  // The same into `out` (cleared first).
  void find_with_tag(std::string_view tag, std::vector<GameObject*>& out) const;
  template <class T>
  T* find_object_of_type() const;
  template <class T>
  std::vector<T*> find_objects_of_type() const;
  // The same into `out` (cleared first), which keeps its capacity: systems
  // that list components often allocate nothing once warm.
  template <class T>
  void find_objects_of_type(std::vector<T*>& out) const;

  // Copies of templates and of objects, with every component and child and
  // fields as in the original. Null (and an error logged) when the template
  // cannot be made. A removed copy of a template is recycled for the next
  // copy of it (template_pool.h).
  GameObject* instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                          GameObject* parent = nullptr);
  GameObject* instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                          GameObject* parent = nullptr);

  // Scenes. Names come from the build list (assets/scenes/build.json).
  const std::vector<std::string>& build_list() const { return build_list_; }
  // Reads assets/scenes/build.json again (tools that add scenes at run time).
  void reload_build_list();
  // Asks for a scene by name or by file path; it replaces the running scene
  // at the end of a later frame. The running scene keeps going until then.
  std::shared_ptr<SceneLoad> load_scene_async(std::string name_or_path);
  // Loads at once (tools and tests). Returns an error message, or empty on
  // success. A failed load leaves the running scene as it was.
  std::string load_scene_now(const std::string& name_or_path);
  const std::string& active_scene_name() const { return active_scene_; }
  // Index in the build list, -1 for a scene loaded from a path outside it.
  int active_scene_index() const { return active_scene_index_; }
  std::filesystem::path scene_file(const std::string& name_or_path) const;

  // Sends a message: runs operation `op` on every component of the first
  // active object named `object` that has it. Returns false (and logs) when
  // there is no such object or operation. A message carries a text or
  // nothing: without one, an operation that takes a text gets "".
  bool send_message(std::string_view object, std::string_view op, const Arg& arg = {});

  // The persistent settings store (stored progress), opened on first use.
  SettingsStore& settings();
  // True when progress is kept in a folder (false: in memory only).
  bool has_data_folder() const { return !options_.data_dir.empty(); }

  // Services, made on first use.
  template <class T>
  T& service();
  template <class T>
  T* find_service() const;

  // The recycled copies of templates.
  TemplatePool& template_pool() { return pool_; }

  // Everything live now; used by the loader and tests.
  std::size_t object_count() const { return objects_.size(); }
  // Counts changes to the scene's shape: objects made or placed (copies and
  // loaded scenes included), components added, parents changed. A tool that
  // keeps a list drawn from the scene walks it again only when this moved.
  // Removals do not count: what is removed reads as empty through its handles.
  std::uint64_t shape_changes() const { return shape_changes_; }
  SceneLoader& loader_for_templates() { return *loader_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneLoader;

  // Lifecycle, called by GameObject/Component.
  void object_activation_changed(GameObject& object);
  void component_enabled_changed(Component& component);
  void go_live(Component& c);
  void go_dead(Component& c);
  void add_to_lists(Component& c);
  void remove_from_lists(Component& c);
  void created_pass(GameObject& root);
  void enabled_pass(GameObject& root);
  // Puts objects prepared by the loader into the world and wakes them.
  void adopt(std::span<GameObject* const> new_roots, GameObject* parent);
  GameObject* place_recycled(std::unique_ptr<GameObject> root, const Vec3& position,
                             const Quat& rotation, GameObject* parent);
  GameObject* place_copy(const Json& definition, const std::string& label, const Vec3& position,
                         const Quat& rotation, GameObject* parent);
  void flush_removals();
  void remove_now(GameObject& object);
  // True while `object` is in the scene (not parked in a template pool).
  bool holds(const GameObject& object) const;
  void unload_scene();
  std::string replace_scene(const std::string& name_or_path);
  void process_loads();
  void walk(int list);
  void register_object(std::unique_ptr<GameObject> object);
  void add_root(GameObject& o);
  void remove_root(GameObject& o);
  void compact_roots() const;
  // Bumped with every change a kept find answer could miss: the shape
  // changes above, removals, and tags set.
  void scene_edited() { ++scene_edits_; }
  void shape_changed() {
    ++shape_changes_;
    scene_edited();
  }
  static std::size_t next_type_slot();
  template <class T>
  static std::size_t type_slot() {
    static const std::size_t slot = next_type_slot();
    return slot;
  }
  Subsystem* add_service(std::type_index type, std::unique_ptr<Subsystem> service);
  // Runs `phase` on every service in order. A service made during the walk
  // joins from the next walk; the walked list never moves meanwhile.
  template <class F>
  void each_service(F phase);

  Options options_;
  Clock clock_;
  Scheduler scheduler_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::uint64_t shape_changes_ = 0;
  std::uint64_t scene_edits_ = 0;
  // Kept answers of the finds: every match in scene order, inactive ones
  // included (filtered on each call), drawn at scene_edits_ `edits`.
  struct TypeFind {
    std::uint64_t edits = ~std::uint64_t{0};
    std::vector<std::pair<const Component*, void*>> all;  // component, as the type asked
  };
  mutable std::vector<TypeFind> type_finds_;  // by type_slot
  struct TagFind {
    std::string tag;
    std::uint64_t edits = ~std::uint64_t{0};
    std::vector<GameObject*> all;
  };
  mutable std::vector<TagFind> tag_finds_;
  // Root objects in scene order. A removed root leaves a null gap (each
  // GameObject knows its place), so that removing many roots, as an unload
  // does, stays linear; the gaps are closed when they make up half the list
  // and before roots() hands the list out.
  mutable std::vector<GameObject*> roots_;
  mutable std::size_t root_gaps_ = 0;
  // Per-frame, fixed-step and after-update lists, in the order components
  // went live; removed entries are null until compacted after the walk.
  // Neighbouring entries of one class form a run, called by that class's
  // runner in one go (CallbackRun), so the order stays the list's order.
  struct ListRun {
    CallbackRun run;
    std::uint32_t begin, end;
  };
  struct CallbackList {
    std::vector<Component*> entries;
    std::vector<ListRun> runs;
    bool dirty = false;
    void append(Component& c, CallbackRun run);
    void extend_runs(CallbackRun run, std::uint32_t at);
  };
  CallbackList lists_[3];
  int walking_ = 0;
  std::vector<Handle> pending_start_;
  std::vector<Handle> removals_;
  std::vector<std::unique_ptr<Subsystem>> services_;
  std::unordered_map<std::type_index, Subsystem*> service_index_;
  // The services as the walks see them: brought up to date when no walk
  // runs, so that a frame makes no copy of the list.
  std::vector<Subsystem*> service_walk_;
  bool services_changed_ = false;
  int service_walks_ = 0;  // walks running now (a load from a service nests one)
  std::vector<std::string> build_list_;
  std::string active_scene_;
  int active_scene_index_ = -1;
  std::vector<std::shared_ptr<SceneLoad>> loads_;
  std::unique_ptr<SceneLoader> loader_;
  std::unique_ptr<SettingsStore> settings_;
  bool in_frame_ = false;
  std::uint64_t load_requested_frame_ = 0;
  TemplatePool pool_{*this};
  // Scratch lists of the outermost adopt and removal (copies made or removed
  // from inside them use lists of their own).
  std::vector<GameObject*> adopt_scratch_;
  std::vector<GameObject*> remove_scratch_;
  int adopt_depth_ = 0;
  int remove_depth_ = 0;
};

template <class T>
T* Engine::find_object_of_type() const {
  for (GameObject* r : roots_)
    if (r)
      if (T* t = r->get_component_in_children<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Engine::find_objects_of_type() const {
  std::vector<T*> out;
  find_objects_of_type(out);
  return out;
}

template <class T>
void Engine::find_objects_of_type(std::vector<T*>& out) const {
  out.clear();
  const std::size_t slot = type_slot<T>();
  if (slot >= type_finds_.size()) type_finds_.resize(slot + 1);
  TypeFind& found = type_finds_[slot];
  if (found.edits != scene_edits_) {
    found.edits = scene_edits_;
    found.all.clear();
    std::vector<const GameObject*> stack;
    for (auto r = roots_.rbegin(); r != roots_.rend(); ++r)
      if (*r) stack.push_back(*r);
    while (!stack.empty()) {
      const GameObject* o = stack.back();
      stack.pop_back();
      for (const auto& c : o->components())
        if (!c->removed_)
          if (T* t = dynamic_cast<T*>(c.get())) found.all.emplace_back(c.get(), t);
      const auto& kids = o->children();
      for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back(*k);
    }
  }
  // As a walk of the active scene would meet them: an inactive object hides
  // its whole subtree, and its children are then inactive too.
  for (const auto& [c, t] : found.all) {
    const GameObject& o = c->game_object();
    if (o.active_in_hierarchy() || !o.in_world()) out.push_back(static_cast<T*>(t));
  }
}

template <class T>
T& Engine::service() {
  if (T* s = find_service<T>()) return *s;
  return *static_cast<T*>(add_service(typeid(T), std::make_unique<T>(*this)));
}

template <class T>
T* Engine::find_service() const {
  auto it = service_index_.find(typeid(T));
  return it == service_index_.end() ? nullptr : static_cast<T*>(it->second);
}

// Shorthands for game code: the clock of the current engine.
namespace Time {
inline double time() {
  return Engine::current().clock().time();
}
inline double real_time() {
  return Engine::current().clock().real_time();
}
inline float delta_time() {
  return Engine::current().clock().delta_time();
}
inline float unscaled_delta_time() {
  return Engine::current().clock().unscaled_delta_time();
}
inline float fixed_delta_time() {
  return Clock::kFixedStep;
}
inline float time_scale() {
  return Engine::current().clock().time_scale();
}
inline void set_time_scale(float s) {
  Engine::current().clock().set_time_scale(s);
}
}  // namespace Time

}  // namespace engine
