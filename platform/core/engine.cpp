#include "platform/core/engine.h"

// Index:
//  - frames: the walk of per-frame lists and one step in its phases
//  - lifecycle: live and dead components, activation, adoption, removal
//  - finding: by name, path and tag
//  - copies: templates and live objects
//  - scenes: files, loads now and later, messages, services

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/core/log.h"
#include "platform/data/asset_name.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_store.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

// The per-frame lists and the callback bit that puts a component on each.
constexpr int kUpdateList = 0;
constexpr int kFixedList = 1;
constexpr int kLateList = 2;
constexpr std::uint32_t kListBits[3] = {kCallUpdate, kCallFixedUpdate, kCallLateUpdate};

void collect_tree(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (GameObject* c : o.children()) collect_tree(*c, out);
}
}  // namespace

Engine::Engine(Options options)
    : options_(std::move(options)),
      scheduler_(clock_),
      loader_(std::make_unique<SceneLoader>(*this)) {
  g_current = this;
  scheduler_.set_removal_handler([this](Handle h) {
    if (auto* o = dynamic_cast<GameObject*>(HandleTable::instance().get(h))) destroy(*o);
  });
  reload_build_list();
}

void Engine::reload_build_list() {
  build_list_.clear();
  const auto build = options_.assets_dir / "scenes" / "build.json";
  std::error_code ec;
  if (std::filesystem::exists(build, ec)) {
    try {
      const Json doc = SceneLoader::read_file(build, kBuildListLimits);
      if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        throw LoadError(build.string() + ": expected {\"scenes\": [names]}");
      for (const Json& n : doc["scenes"]) {
        if (!n.is_string()) throw LoadError(build.string() + ": scene names must be strings");
        // Names are files under assets/scenes/, subfolders allowed.
        if (!is_plain_asset_name(n.get<std::string>()))
          throw LoadError(build.string() + ": scene name \"" + n.get<std::string>() +
                          "\" must be a relative path inside the scenes folder");
        build_list_.push_back(n.get<std::string>());
      }
    } catch (const LoadError& e) {
      build_list_.clear();
      Log::error(e.what());
    }
  }
}

Engine::~Engine() {
  // Objects go first, with their last callbacks, while the services they
  // use (physics, audio) still exist; none is kept for recycling.
  pool_.set_enabled(false);
  std::vector<GameObject*> roots = this->roots();
  for (GameObject* r : roots) remove_now(*r);
  objects_.clear();
  pool_.clear();
  services_.clear();
  // A normal close keeps writes that were not saved yet.
  if (settings_) settings_->close();
  service_index_.clear();
  if (g_current == this) g_current = nullptr;
}

Engine& Engine::current() {
  assert(g_current && "no engine is running");
  return *g_current;
}
bool Engine::has_current() {
  return g_current != nullptr;
}

// ---------------------------------------------------------------- frames

template <class F>
void Engine::each_service(F phase) {
  // A service may make another on first use while the list is walked (a
  // widget that feeds the virtual input); the new one joins from the next
  // phase, and the walk never touches a vector that has changed.
  if (services_changed_ && service_walks_ == 0) {
    service_walk_.clear();
    for (const auto& s : services_) service_walk_.push_back(s.get());
    services_changed_ = false;
  }
  ++service_walks_;
  for (std::size_t i = 0; i < service_walk_.size(); ++i) phase(*service_walk_[i]);
  --service_walks_;
}

void Engine::CallbackList::extend_runs(CallbackRun run, std::uint32_t at) {
  if (!runs.empty() && runs.back().run == run && runs.back().end == at)
    ++runs.back().end;
  else
    runs.push_back(ListRun{run, at, at + 1});
}

void Engine::CallbackList::append(Component& c, CallbackRun run) {
  extend_runs(run, static_cast<std::uint32_t>(entries.size()));
  entries.push_back(&c);
}

void Engine::walk(int list) {
  ++walking_;
  CallbackList& l = lists_[list];
  // Entries and runs added during the walk wait for the next one.
  const std::size_t n = l.entries.size();
  const std::size_t runs = l.runs.size();
  for (std::size_t r = 0; r < runs; ++r) {
    const ListRun run = l.runs[r];
    run.run(l.entries, run.begin, std::min<std::size_t>(run.end, n));
  }
  --walking_;
  if (walking_ == 0 && l.dirty) {
    // Closes the gaps in place; neighbours of one class that a removal
    // brought together join one run.
    std::uint32_t out = 0;
    l.runs.clear();
    for (std::size_t i = 0; i < l.entries.size(); ++i) {
      Component* c = l.entries[i];
      if (!c) continue;
      c->list_index_[list] = static_cast<std::int32_t>(out);
      l.extend_runs(c->runs()[list], out);
      l.entries[out++] = c;
    }
    l.entries.resize(out);
    l.dirty = false;
  }
}

void Engine::step(float real_dt) {
  g_current = this;
  in_frame_ = true;
  const int steps = clock_.begin_frame(real_dt);
  each_service([this](Subsystem& s) { s.input(*this); });

  auto run_starts = [this] {
    for (std::size_t i = 0; i < pending_start_.size(); ++i) {
      auto* c = static_cast<Component*>(HandleTable::instance().get(pending_start_[i]));
      if (c && c->live_ && !c->started_) {
        c->started_ = true;
        c->on_start();
      }
    }
    pending_start_.clear();
  };

  run_starts();
  for (int i = 0; i < steps; ++i) {
    clock_.begin_fixed_step();
    walk(kFixedList);
    each_service([this](Subsystem& s) { s.fixed_step(*this, Clock::kFixedStep); });
    clock_.end_fixed_step();
  }
  run_starts();
  walk(kUpdateList);
  scheduler_.run_due();
  each_service([this](Subsystem& s) { s.animate(*this, clock_.delta_time()); });
  walk(kLateList);
  flush_removals();
  process_loads();
  each_service([this](Subsystem& s) { s.render(*this); });
  in_frame_ = false;
}

void Engine::run_frames(int count, float real_dt) {
  for (int i = 0; i < count; ++i) step(real_dt);
}

void Engine::run_seconds(double seconds, float real_dt) {
  const double end = clock_.real_time() + seconds - 1e-6;  // float frame lengths round
  while (clock_.real_time() < end) step(real_dt);
}

// ---------------------------------------------------------------- lifecycle

void Engine::add_to_lists(Component& c) {
  for (int l = 0; l < 3; ++l) {
    if (!(c.callbacks_ & kListBits[l]) || c.list_index_[l] >= 0) continue;
    c.list_index_[l] = static_cast<std::int32_t>(lists_[l].entries.size());
    lists_[l].append(c, c.runs()[l]);
  }
}

void Engine::remove_from_lists(Component& c) {
  for (int l = 0; l < 3; ++l) {
    const std::int32_t i = c.list_index_[l];
    if (i < 0) continue;
    c.list_index_[l] = -1;
    // Left as a gap and compacted after the list's next walk, so removing
    // many components (a scene unload) stays linear.
    lists_[l].entries[i] = nullptr;
    lists_[l].dirty = true;
  }
}

void Engine::go_live(Component& c) {
  if (c.live_ || c.removed_) return;
  c.live_ = true;
  add_to_lists(c);
  if (!c.started_) pending_start_.push_back(c.handle());
  c.on_enabled();
}

void Engine::go_dead(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  remove_from_lists(c);
  c.stop_all_routines();
  c.on_disabled();
}

void Engine::object_activation_changed(GameObject& o) {
  auto& comps = o.components_;
  if (o.active_in_hierarchy_) {
    for (std::size_t i = 0; i < comps.size() && o.active_in_hierarchy_; ++i) {
      Component& c = *comps[i];
      if (c.removed_) continue;
      if (!c.created_) {
        c.created_ = true;
        c.on_created();
      }
      if (c.enabled_ && o.active_in_hierarchy_) go_live(c);
    }
  } else {
    for (std::size_t i = 0; i < comps.size(); ++i) go_dead(*comps[i]);
  }
}

void Engine::component_enabled_changed(Component& c) {
  GameObject& o = *c.owner_;
  if (c.enabled_ && o.active_in_hierarchy_ && !c.removed_) {
    if (!c.created_) {
      c.created_ = true;
      c.on_created();
    }
    if (c.enabled_) go_live(c);
  } else if (!c.enabled_) {
    go_dead(c);
  }
}

void Engine::created_pass(GameObject& o) {
  if (!o.active_in_hierarchy_) return;
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (!c.created_ && !c.removed_) {
      c.created_ = true;
      c.on_created();
    }
  }
  const std::vector<GameObject*> kids = o.children_;
  for (GameObject* k : kids) created_pass(*k);
}

void Engine::enabled_pass(GameObject& o) {
  for (std::size_t i = 0; i < o.components_.size() && o.active_in_hierarchy_; ++i) {
    Component& c = *o.components_[i];
    if (c.created_ && c.enabled_) go_live(c);
  }
  const std::vector<GameObject*> kids = o.children_;
  for (GameObject* k : kids) enabled_pass(*k);
}

void Engine::register_object(std::unique_ptr<GameObject> object) {
  shape_changed();
  object->store_index_ = objects_.size();
  objects_.push_back(std::move(object));
}

void Engine::add_root(GameObject& o) {
  scene_edited();
  assert(o.root_index_ < 0);
  o.root_index_ = static_cast<std::ptrdiff_t>(roots_.size());
  roots_.push_back(&o);
}

void Engine::remove_root(GameObject& o) {
  const std::ptrdiff_t i = o.root_index_;
  if (i < 0) return;  // not a root (an object made under a parent is never one)
  scene_edited();
  assert(static_cast<std::size_t>(i) < roots_.size() && roots_[i] == &o);
  o.root_index_ = -1;
  roots_[static_cast<std::size_t>(i)] = nullptr;
  ++root_gaps_;
  // Gaps at the end go at once; the rest when they are half the list, so
  // each removal costs a constant on average.
  while (!roots_.empty() && !roots_.back()) {
    roots_.pop_back();
    --root_gaps_;
  }
  if (root_gaps_ * 2 > roots_.size()) compact_roots();
}

void Engine::compact_roots() const {
  std::size_t out = 0;
  for (GameObject* r : roots_) {
    if (!r) continue;
    r->root_index_ = static_cast<std::ptrdiff_t>(out);
    roots_[out++] = r;
  }
  roots_.resize(out);
  root_gaps_ = 0;
}

GameObject& Engine::create_object(std::string name, GameObject* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& o = *owned;
  register_object(std::move(owned));
  o.in_world_ = true;
  if (parent) {
    o.set_parent(parent, false);
  } else {
    add_root(o);
    o.update_hierarchy_activation(true);
  }
  return o;
}

void Engine::adopt(std::span<GameObject* const> new_roots, GameObject* parent) {
  shape_changed();
  std::vector<GameObject*> local;
  std::vector<GameObject*>& all = adopt_depth_++ == 0 ? adopt_scratch_ : local;
  all.clear();
  for (GameObject* r : new_roots) collect_tree(*r, all);
  for (GameObject* o : all) o->in_world_ = true;
  for (GameObject* r : new_roots) {
    if (!parent) {
      add_root(*r);
    } else if (r->parent_ != parent) {
      r->parent_ = parent;
      parent->children_.push_back(r);
    }
  }
  // Activation flags first, without callbacks, so that the created pass sees
  // the whole tree as it will be.
  for (GameObject* o : all)
    o->active_in_hierarchy_ = o->active_self_ && (!o->parent_ || o->parent_->active_in_hierarchy_);
  --adopt_depth_;
  for (GameObject* r : new_roots) created_pass(*r);
  for (GameObject* r : new_roots) enabled_pass(*r);
}

bool Engine::holds(const GameObject& object) const {
  return object.store_index_ < objects_.size() && objects_[object.store_index_].get() == &object;
}

void Engine::destroy(GameObject& object, float delay) {
  // A copy that went back to its template's pool is no longer in the scene;
  // a pointer kept from its last life must not remove it from there.
  if (!holds(object)) return;
  if (delay > 0) {
    scheduler_.schedule_removal(object.handle(), delay);
    return;
  }
  if (object.removal_pending_) return;
  object.removal_pending_ = true;
  removals_.push_back(object.handle());
}

void Engine::destroy(Component& component) {
  if (component.removed_) return;
  removals_.push_back(component.handle());
}

void Engine::keep_across_loads(GameObject& object) {
  if (object.parent_) {
    Log::warning(std::string("\"")
                     .append(object.path())
                     .append("\" is not at the scene root and cannot be kept across loads"));
    return;
  }
  object.persistent_ = true;
}

void Engine::remove_now(GameObject& root) {
  if (!holds(root)) return;  // gone already, or parked in its pool
  scene_edited();
  std::vector<GameObject*> local;
  std::vector<GameObject*>& tree = remove_depth_++ == 0 ? remove_scratch_ : local;
  tree.clear();
  collect_tree(root, tree);
  for (GameObject* o : tree) {
    o->removal_pending_ = true;
    for (auto& c : o->components_) go_dead(*c);
  }
  for (GameObject* o : tree)
    for (auto& c : o->components_)
      if (c->created_ && !c->removed_) {
        c->removed_ = true;
        c->on_removed();
      }
  if (root.parent_) {
    auto& siblings = root.parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), &root));
    root.parent_ = nullptr;
  } else {
    remove_root(root);
  }
  // A copy of a template goes back to its pool whole; anything else is
  // freed, children first, so that no object outlives its parent.
  const bool recycle = pool_.fits(root);
  std::unique_ptr<GameObject> kept_root;
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    const std::size_t index = (*it)->store_index_;
    assert(index < objects_.size() && objects_[index].get() == *it);
    if (index != objects_.size() - 1) {
      std::swap(objects_[index], objects_.back());
      objects_[index]->store_index_ = index;
    }
    std::unique_ptr<GameObject> owned = std::move(objects_.back());
    objects_.pop_back();
    if (!recycle) continue;
    if (owned.get() == &root)
      kept_root = std::move(owned);
    else
      root.pooled_parts_.push_back(std::move(owned));
  }
  --remove_depth_;
  if (kept_root) pool_.park(std::move(kept_root));
}

void Engine::flush_removals() {
  while (!removals_.empty()) {
    std::vector<Handle> batch;
    batch.swap(removals_);
    for (Handle h : batch) {
      Object* target = HandleTable::instance().get(h);
      if (auto* o = dynamic_cast<GameObject*>(target)) {
        remove_now(*o);
      } else if (auto* c = dynamic_cast<Component*>(target)) {
        if (c->removed_) continue;
        scene_edited();
        go_dead(*c);
        c->removed_ = true;
        if (c->created_) c->on_removed();
        auto& comps = c->owner_->components_;
        comps.erase(
            std::find_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; }));
      }
    }
    // The list's storage goes back for the next removals: a frame that
    // removes things as the last one did allocates nothing for them.
    if (removals_.empty()) {
      batch.clear();
      removals_.swap(batch);
    }
  }
}

// ---------------------------------------------------------------- finding

namespace {
GameObject* find_named(GameObject& o, std::string_view name) {
  if (!o.active_in_hierarchy() || o.removal_pending()) return nullptr;
  if (o.name() == name) return &o;
  for (GameObject* c : o.children())
    if (GameObject* f = find_named(*c, name)) return f;
  return nullptr;
}
// Every object of the tag, hidden or leaving ones too: the caller filters.
void find_tagged(GameObject& o, std::string_view tag, std::vector<GameObject*>& out) {
  if (o.tag() == tag) out.push_back(&o);
  for (GameObject* c : o.children()) find_tagged(*c, tag, out);
}
}  // namespace

GameObject* Engine::find(std::string_view name) const {
  for (GameObject* r : roots_)
    if (r)
      if (GameObject* f = find_named(*r, name)) return f;
  return nullptr;
}

GameObject* Engine::find_by_path(std::string_view path) const {
  return engine::find_by_path(roots_, path);
}

std::vector<GameObject*> Engine::find_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  find_with_tag(tag, out);
  return out;
}

void Engine::find_with_tag(std::string_view tag, std::vector<GameObject*>& out) const {
  out.clear();
  TagFind* found = nullptr;
  for (TagFind& f : tag_finds_)
    if (f.tag == tag) found = &f;
  if (!found) found = &tag_finds_.emplace_back(TagFind{std::string(tag), ~std::uint64_t{0}, {}});
  if (found->edits != scene_edits_) {
    found->edits = scene_edits_;
    found->all.clear();
    for (GameObject* r : roots_)
      if (r) find_tagged(*r, tag, found->all);
  }
  // Hidden ones and those on their way out (or under one that is) are not met.
  for (GameObject* o : found->all) {
    if (!o->active_in_hierarchy()) continue;
    bool leaving = false;
    for (const GameObject* p = o; p && !leaving; p = p->parent()) leaving = p->removal_pending();
    if (!leaving) out.push_back(o);
  }
}

std::size_t Engine::next_type_slot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

// ---------------------------------------------------------------- copies

GameObject* Engine::instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                                GameObject* parent) {
  if (!prefab) {
    Log::error("cannot copy an empty template");
    return nullptr;
  }
  if (std::unique_ptr<GameObject> reused = pool_.take(*prefab.definition()))
    return place_recycled(std::move(reused), position, rotation, parent);
  GameObject* root = place_copy(*prefab.definition(), "template \"" + prefab.name() + "\"",
                                position, rotation, parent);
  if (root) root->template_definition_ = prefab.definition();
  return root;
}

GameObject* Engine::place_recycled(std::unique_ptr<GameObject> owned, const Vec3& position,
                                   const Quat& rotation, GameObject* parent) {
  GameObject* root = owned.get();
  if (parent) root->set_parent(parent, false);
  root->transform().set_position(position);
  root->transform().set_rotation(rotation);
  register_object(std::move(owned));
  for (auto& part : root->pooled_parts_) register_object(std::move(part));
  root->pooled_parts_.clear();
  GameObject* const roots[1] = {root};
  adopt(roots, parent);
  return root;
}

GameObject* Engine::instantiate(const GameObject& original, const Vec3& position,
                                const Quat& rotation, GameObject* parent) {
  return place_copy(loader_->describe(original), "copy of \"" + original.path() + "\"", position,
                    rotation, parent);
}

GameObject* Engine::place_copy(const Json& definition, const std::string& label,
                               const Vec3& position, const Quat& rotation, GameObject* parent) {
  StagedObjects staged;
  try {
    // Template definitions were checked as files when first read; only a
    // live copy's own description carries handles.
    staged = loader_->stage_tree(definition, label, /*from_copy=*/true);
  } catch (const LoadError& e) {
    Log::error(e.what());
    return nullptr;
  }
  GameObject* root = staged.roots.front();
  // Linked to the parent first, so that the pose given is a world pose.
  if (parent) root->set_parent(parent, false);
  root->transform().set_position(position);
  root->transform().set_rotation(rotation);
  for (auto& o : staged.owned) register_object(std::move(o));
  adopt(staged.roots, parent);
  return root;
}

// ---------------------------------------------------------------- scenes

namespace {
// A scene is named from the build list, or given by its file's path.
bool is_scene_path(const std::string& name_or_path) {
  return name_or_path.find('/') != std::string::npos || name_or_path.ends_with(".json");
}
}  // namespace

std::filesystem::path Engine::scene_file(const std::string& name_or_path) const {
  // A build-list name is a file under the assets folder even when it holds a '/'.
  const bool listed =
      std::find(build_list_.begin(), build_list_.end(), name_or_path) != build_list_.end();
  if (!listed && is_scene_path(name_or_path)) return name_or_path;
  return options_.assets_dir / "scenes" / (name_or_path + ".json");
}

void Engine::unload_scene() {
  each_service([this](Subsystem& s) { s.scene_unloading(*this); });
  flush_removals();
  std::vector<GameObject*> roots = this->roots();
  for (GameObject* r : roots)
    if (!r->persistent_) remove_now(*r);
}

std::string Engine::replace_scene(const std::string& name_or_path) {
  int index = -1;
  std::string name = name_or_path;
  auto listed = std::find(build_list_.begin(), build_list_.end(), name_or_path);
  if (listed != build_list_.end()) {
    index = static_cast<int>(listed - build_list_.begin());
  } else if (is_scene_path(name_or_path)) {
    name = std::filesystem::path(name_or_path).stem().string();
    for (std::size_t i = 0; i < build_list_.size(); ++i)
      if (build_list_[i] == name) index = static_cast<int>(i);
  } else {
    std::error_code ec;
    if (!std::filesystem::is_directory(options_.assets_dir, ec))
      return "cannot load scene \"" + name_or_path + "\": the assets folder \"" +
             options_.assets_dir.string() + "\" does not exist";
    return "unknown scene \"" + name_or_path + "\" (not in the build list)";
  }
  const std::filesystem::path file = scene_file(name_or_path);
  StagedObjects staged;
  try {
    const JsonDocument doc = SceneLoader::read_scene_file(file);
    staged = loader_->stage_scene(doc.root(), file.string());
  } catch (const LoadError& e) {
    return e.what();
  }
  unload_scene();
  active_scene_ = name;
  active_scene_index_ = index;
  for (auto& o : staged.owned) register_object(std::move(o));
  adopt(staged.roots, nullptr);
  return {};
}

std::string Engine::load_scene_now(const std::string& name_or_path) {
  g_current = this;
  std::string error = replace_scene(name_or_path);
  if (!error.empty()) Log::error("scene load failed: " + error);
  return error;
}

std::shared_ptr<SceneLoad> Engine::load_scene_async(std::string name_or_path) {
  auto load = std::make_shared<SceneLoad>();
  load->scene = std::move(name_or_path);
  if (loads_.empty()) load_requested_frame_ = clock_.frame_count();
  loads_.push_back(load);
  return load;
}

void Engine::process_loads() {
  // A load finishes at the end of the frame after the one that asked for it,
  // so the asking scene keeps running meanwhile; one load per frame.
  if (loads_.empty() || clock_.frame_count() <= load_requested_frame_) return;
  std::shared_ptr<SceneLoad> load = loads_.front();
  loads_.erase(loads_.begin());
  load_requested_frame_ = clock_.frame_count();
  const std::string error = replace_scene(load->scene);
  load->done = true;
  if (!error.empty()) {
    load->failed = true;
    load->error = error;
    Log::error("scene load failed: " + error);
  }
}

bool Engine::send_message(std::string_view object, std::string_view op, const Arg& arg) {
  GameObject* target = find(object);
  if (!target) {
    Log::error("message \"" + std::string(op) + "\": no active object named \"" +
               std::string(object) + "\"");
    return false;
  }
  bool handled = false;
  std::string error;
  for (std::size_t i = 0; i < target->components_.size(); ++i) {
    Component& c = *target->components_[i];
    const ComponentClass* cls = c.component_class();
    const Operation* found = cls ? cls->find_operation(op) : nullptr;
    if (!found) continue;
    const bool no_text = arg_type_of(arg) == ArgType::None && found->arg == ArgType::String;
    if (Registry::call(c, op, no_text ? Arg(std::string()) : arg, &error)) {
      handled = true;
    } else {
      Log::error("message to \"" + std::string(object) + "\": " + error);
    }
  }
  if (!handled && error.empty())
    Log::error("message \"" + std::string(op) + "\": nothing on \"" + std::string(object) +
               "\" takes it");
  return handled;
}

SettingsStore& Engine::settings() {
  if (!settings_) settings_ = std::make_unique<SettingsStore>(options_.data_dir);
  return *settings_;
}

Subsystem* Engine::add_service(std::type_index type, std::unique_ptr<Subsystem> service) {
  Subsystem* raw = service.get();
  service_index_[type] = raw;
  auto pos = std::upper_bound(services_.begin(), services_.end(), raw->order(),
                              [](int order, const auto& s) { return order < s->order(); });
  services_.insert(pos, std::move(service));
  services_changed_ = true;
  return raw;
}

}  // namespace engine
