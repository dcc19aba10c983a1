/*
 * Turns scene and template JSON into trees of game objects, and writes live trees back as JSON of
 * the same layout. Staging has two passes: stage_object builds objects recursively, taking
 * component classes and field readers from the Registry, while StagingContext queues references
 * given by path; resolve_all then connects them once the whole tree exists. The StagedObjects
 * being filled owns the new objects, so a LoadError part way through destroys them as it unwinds.
 * A template is cached as shared JSON only after a trial staging has succeeded, and templates
 * still in their trial are tracked so that a cycle is refused.
 */
#include "platform/data/scene_loader.h"

#include <optional>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/asset_name.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"

namespace engine {

namespace {

// Where in a file a value sits, for messages.
std::string where(const std::string& file, const std::string& object, const std::string& component,
                  const std::string& field) {
  // Empty parts are left out, so file "a.json", object "Room/Door" and field "tag" with no
  // component give: a.json: object "Room/Door", field "tag".
  std::string s = file;
  if (!object.empty()) s += ": object \"" + object + "\"";
  if (!component.empty()) s += ", component \"" + component + "\"";
  if (!field.empty()) s += ", field \"" + field + "\"";
  return s;
}

// The LoadContext handed to field readers during one staging. It holds references to the engine
// and to the caller's StagedObjects, so both must outlive it, and resolve_all has to run after the
// last stage_object call.
class StagingContext : public LoadContext {
 public:
  StagingContext(Engine& engine, StagedObjects& staged, std::string file, bool from_copy = false)
      : engine_(engine), staged_(staged), file_(std::move(file)), from_copy_(from_copy) {}

  Engine& engine() override { return engine_; }
  // True only for a tree staged with from_copy. Such a tree may come from describe, which writes
  // references to objects outside the tree as handles instead of paths.
  bool accepts_handles() const override { return from_copy_; }

  // Only queues the request: the target may be an object that comes later in the file and is not
  // built yet. The assign callback is kept until resolve_all, so whatever it captures must live
  // that long.
  void resolve_object(const std::string& path, std::function<void(GameObject&)> assign) override {
    std::string here;
    // The location is put into text now because here_ points at strings that are gone or changed
    // by the time resolve_all reports an error.
    if (here_.file) here = where(*here_.file, *here_.path, *here_.type, *here_.field);
    pending_.push_back({path, std::move(assign), std::move(here)});
  }

  // The field being read, named in full only when it asks for a reference
  // (most fields never do). The strings outlive the field's reading.
  void set_here(const std::string& file, const std::string& path, const std::string& type,
                const std::string& field) {
    here_ = {&file, &path, &type, &field};
  }

  // Looks up each queued path among the staged roots and hands the object to its callback. A
  // callback must not queue another reference, since growing pending_ would invalidate this loop.
  void resolve_all() {
    for (Pending& p : pending_) {
      GameObject* target = find(p.path);
      if (!target) throw LoadError(p.here + ": no object at path \"" + p.path + "\"");
      try {
        // The callback may refuse the object it is given; its LoadError is thrown again with the
        // place of the field that asked, which the callback does not know.
        p.assign(*target);
      } catch (const LoadError& e) {
        throw LoadError(p.here + ": " + e.what());
      }
    }
  }

 private:
  struct Pending {
    std::string path;
    std::function<void(GameObject&)> assign;
    std::string here;
  };
  // Searches only the trees staged here, so a path never reaches an object that is already in a
  // running scene.
  GameObject* find(const std::string& path) const { return find_by_path(staged_.roots, path); }

  Engine& engine_;
  StagedObjects& staged_;
  std::string file_;
  bool from_copy_ = false;
  // Borrowed pointers, null until the first set_here and meant to be read only while that field's
  // reader runs. They are not cleared afterwards.
  struct Here {
    const std::string *file = nullptr, *path = nullptr, *type = nullptr, *field = nullptr;
  } here_;
  std::vector<Pending> pending_;
};

// The keys an object may have, each read from one walk of its members.
enum ObjectKey {
  kName,
  kTag,
  kLayer,
  kActive,
  kPosition,
  kRotation,
  kScale,
  kPersistent,
  kComponents,
  kChildren,
  kObjectKeys
};
// Indexed by ObjectKey, so the order must follow the enum exactly: a new key needs an entry at the
// same position in both.
constexpr std::string_view kObjectKeyNames[kObjectKeys] = {
    "name",     "tag",   "layer",      "active",     "position",
    "rotation", "scale", "persistent", "components", "children"};

// Returns the ObjectKey of a member name, or -1 for a name that objects do not have. The match is
// exact, including case.
int object_key(std::string_view key) {
  for (int i = 0; i < kObjectKeys; ++i)
    if (kObjectKeyNames[i] == key) return i;
  return -1;
}

// The message parts are built before the call even when ok is true, which is why callers test
// first and pass false, paying for the strings only on failure.
void require(bool ok, const std::string& here, const std::string& what, JsonView got) {
  if (!ok) throw LoadError(here + ": expected " + what + ", got " + detail::json_type_name(got));
}

// Builds one object, then its components, then its children by calling itself, so a parent exists
// before its children. References stay queued in ctx for the caller to resolve. Throws LoadError
// at the first problem, leaving the objects made so far in staged.
GameObject* stage_object(Engine& engine, JsonView def, GameObject* parent,
                         const std::string& parent_path, const std::string& file,
                         StagedObjects& staged, StagingContext& ctx) {
  if (!def.is_object())
    throw LoadError(where(file, parent_path, "", "") + ": an object must be a JSON object, got " +
                    detail::json_type_name(def));
  // One walk over the members; the last member of a name counts, as in a
  // lookup. Messages are put together only when something is wrong.
  std::optional<JsonView> at[kObjectKeys];
  std::optional<std::string_view> unknown;
  // Only the first unknown key is remembered, and it is reported after the name has been checked,
  // so that the message can give the object's path.
  for (auto it = def.begin(), end = def.end(); it != end; ++it) {
    const std::string_view key = it.key();
    const int k = object_key(key);
    if (k >= 0)
      at[k] = it.value();
    else if (!unknown)
      unknown = key;
  }
  if (!at[kName] || !at[kName]->is_string() || at[kName]->string_view().empty())
    throw LoadError(where(file, parent_path.empty() ? "" : parent_path + "/?", "", "") +
                    ": every object needs a non-empty \"name\"");
  const std::string name(at[kName]->string_view());
  // Paths join names with '/', so an object named "a/b" could not be told from a child "b" of "a".
  if (name.find('/') != std::string::npos)
    throw LoadError(where(file, parent_path, "", "") + ": object name \"" + name +
                    "\" may not contain '/'");
  // A root's path is its own name; "Door" under parent path "Room" becomes "Room/Door".
  const std::string path = parent_path.empty() ? name : parent_path + "/" + name;
  auto here = [&] { return where(file, path, "", ""); };
  if (unknown) throw LoadError(here() + ": unknown key \"" + std::string(*unknown) + "\"");

  auto owned = std::make_unique<GameObject>(engine, name);
  GameObject& o = *owned;
  // Ownership passes to staged before anything below can throw. The reference o stays valid
  // because moving the unique_ptr does not move the object.
  staged.owned.push_back(std::move(owned));
  if (parent) {
    o.set_parent(parent, false);
  } else {
    staged.roots.push_back(&o);
  }

  if (const auto& v = at[kTag]) {
    if (!v->is_string()) require(false, where(file, path, "", "tag"), "a string", *v);
    o.set_tag(v->get<std::string>());
  }
  if (const auto& v = at[kLayer]) {
    // The range is checked on the 64-bit value, so a huge number is refused here and not cut down
    // to a valid-looking int below.
    if (!(v->is_number_integer() && v->get<std::int64_t>() >= 0 && v->get<std::int64_t>() <= 31))
      require(false, where(file, path, "", "layer"), "a whole number from 0 to 31", *v);
    o.set_layer(v->get<int>());
  }
  if (const auto& v = at[kActive]) {
    if (!v->is_boolean()) require(false, where(file, path, "", "active"), "true or false", *v);
    o.set_active(v->get<bool>());
  }
  if (const auto& v = at[kPersistent]) {
    if (!v->is_boolean()) require(false, where(file, path, "", "persistent"), "true or false", *v);
    // A child may still say false; only true is refused below the root.
    if (v->get<bool>() && parent)
      throw LoadError(where(file, path, "", "persistent") + ": only root objects can be kept");
    if (v->get<bool>()) engine.keep_across_loads(o);
  }
  try {
    if (const auto& v = at[kPosition]) o.transform().set_local_position(detail::read_vec<3>(*v));
    // The file gives three Euler angles, which are turned into the quaternion the transform takes.
    if (const auto& v = at[kRotation])
      o.transform().set_local_rotation(quat_from_euler(detail::read_vec<3>(*v)));
    if (const auto& v = at[kScale]) o.transform().set_local_scale(detail::read_vec<3>(*v));
  } catch (const LoadError& e) {
    throw LoadError(here() + ", transform: " + e.what());
  }

  if (const auto& list = at[kComponents]) {
    if (!list->is_array()) require(false, where(file, path, "", "components"), "a list", *list);
    for (const JsonView cdef : *list) {
      if (!cdef.is_object()) require(false, here() + ", components", "a JSON object", cdef);
      // The type is looked up before the walk over the members, so it may stand anywhere in the
      // component's object.
      const auto type_it = cdef.find("type");
      if (type_it == cdef.end() || !type_it->is_string())
        throw LoadError(here() + ": a component needs a \"type\" string");
      const std::string type = type_it->get<std::string>();
      const ComponentClass* cls = Registry::instance().find(type);
      if (!cls) throw LoadError(where(file, path, type, "") + ": unknown component type");
      // The component starts in its default-constructed state, so fields the file does not mention
      // keep the values set by the class.
      Component* c = o.attach_component(cls->make(), cls, cls->callbacks);
      // Declared outside the loop because ctx keeps a pointer to it while a field is read; its
      // buffer is also reused from key to key.
      std::string key;
      for (auto f = cdef.begin(), fend = cdef.end(); f != fend; ++f) {
        key = f.key();
        if (key == "type") continue;
        if (key == "enabled") {
          if (!f->is_boolean())
            require(false, where(file, path, type, "enabled"), "true or false", *f);
          c->set_enabled(f->get<bool>());
          continue;
        }
        const Field* field = cls->find_field(key);
        auto field_here = [&] { return where(file, path, type, key); };
        if (!field) throw LoadError(field_here() + ": unknown field");
        // describe_object lists such fields too, but here they are an error.
        if (!field->settable)
          throw LoadError(field_here() + ": run-time state, not settable from a scene file");
        ctx.set_here(file, path, type, key);
        try {
          field->read(*c, *f, ctx);
        } catch (const LoadError& e) {
          throw LoadError(field_here() + ": " + e.what());
        } catch (const JsonError& e) {
          throw LoadError(field_here() + ": " + e.what());
        }
      }
    }
  }

  if (const auto& list = at[kChildren]) {
    if (!list->is_array()) require(false, where(file, path, "", "children"), "a list", *list);
    // The same ctx goes down the whole tree, so references from all depths end up in one queue.
    for (const JsonView child : *list) stage_object(engine, child, &o, path, file, staged, ctx);
  }
  return &o;
}

}  // namespace

Json SceneLoader::read_file(const std::filesystem::path& file, const DataLimits& limits) {
  return read_json_file(file, limits);
}

JsonDocument SceneLoader::read_scene_file(const std::filesystem::path& file) {
  return read_json_document(file, kSceneFileLimits);
}

StagedObjects SceneLoader::stage_scene(JsonView doc, const std::string& file_label) {
  if (!doc.is_object()) throw LoadError(file_label + ": a scene file must be a JSON object");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects")
      throw LoadError(file_label + ": unknown key \"" + std::string(it.key()) + "\"");
  const auto objects = doc.find("objects");
  if (objects == doc.end() || !objects->is_array())
    throw LoadError(file_label + ": a scene file needs an \"objects\" list");
  StagedObjects staged;
  StagingContext ctx(engine_, staged, file_label);
  // All roots are staged before resolve_all, so an object may refer to one in a later root.
  for (const JsonView def : *objects)
    stage_object(engine_, def, nullptr, "", file_label, staged, ctx);
  ctx.resolve_all();
  return staged;
}

// Stages a single object with its descendants. References by path can reach only objects inside
// this tree, starting from its root's name.
StagedObjects SceneLoader::stage_tree(JsonView object_def, const std::string& file_label,
                                      bool from_copy) {
  StagedObjects staged;
  StagingContext ctx(engine_, staged, file_label, from_copy);
  stage_object(engine_, object_def, nullptr, "", file_label, staged, ctx);
  ctx.resolve_all();
  return staged;
}

// Returns the cached definition, or loads and checks the file first. Checking can lead back into
// this method for the templates that this one names, which is what templates_in_check_ guards.
std::shared_ptr<const Json> SceneLoader::template_definition(const std::string& name) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  if (!is_plain_asset_name(name))
    throw LoadError("template name \"" + name + "\" is not a plain name");
  // If A names B and B names A, the second request for A finds no cache entry, since A is stored
  // only after its check, but finds it here and stops the recursion.
  if (templates_in_check_.count(name)) throw LoadError("template \"" + name + "\" contains itself");
  // Each template being checked may name further templates; a chain this
  // long is a mistake in the data, not a design.
  if (templates_in_check_.size() >= kMaxTemplateChain)
    throw LoadError("template \"" + name + "\": templates name each other more than " +
                    std::to_string(kMaxTemplateChain) + " deep");
  const std::filesystem::path folder = engine_.assets_dir() / "templates";
  const std::filesystem::path file = folder / (name + ".json");
  // With an error code, exists returns false instead of throwing when the path cannot be examined,
  // so that case is reported as a missing template.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    throw LoadError("no template \"" + name + "\" (" + file.string() + ")");
  // A link inside the folder may point anywhere; what it points at counts.
  if (!real_path_inside(file, folder))
    throw LoadError("template \"" + name + "\" (" + file.string() +
                    ") leads outside the templates folder");
  auto def = std::make_shared<const Json>(read_file(file, kTemplateFileLimits));
  // Check it once by building it aside; the copy is thrown away.
  templates_in_check_.insert(name);
  try {
    StagedObjects check = stage_tree(*def, file.string());
  } catch (...) {
    // A name left behind would make the next request claim that the template contains itself.
    // Nothing is cached on failure, so that request reads the file afresh.
    templates_in_check_.erase(name);
    throw;
  }
  templates_in_check_.erase(name);
  templates_[name] = def;
  engine_.template_pool().reserve(*def);
  return def;
}

namespace {
class CopyContext : public SaveContext {
 public:
  explicit CopyContext(const GameObject& root) : root_(root) {}
  // Null stays null. An object inside the copied tree becomes a path, so the copy refers to its
  // own part; one outside becomes its handle, index then generation, and still means the same live
  // object.
  Json object_ref(const GameObject* o) override {
    if (!o) return nullptr;
    if (o == &root_ || o->is_child_of(root_)) {
      std::string path = o->name();
      // Stops at the root's parent, so the path starts with the root's name wherever the root
      // hangs. With root "Gun" under "Hand", its child "Muzzle" gives "Gun/Muzzle", and the root
      // itself gives "Gun".
      for (const GameObject* p = o->parent(); p && p != root_.parent(); p = p->parent())
        path = p->name() + "/" + path;
      return path;
    }
    return Json{{"$handle", {o->handle().index, o->handle().generation}}};
  }

 private:
  const GameObject& root_;
};

// Writes the keys that stage_object reads, except "persistent", so keeping an object across loads
// is not carried over by the description.
Json describe_object(const GameObject& o, CopyContext& ctx) {
  Json def = Json::object();
  def["name"] = o.name();
  def["tag"] = o.tag();
  def["layer"] = o.layer();
  def["active"] = o.active_self();
  const Transform& t = o.transform();
  def["position"] = detail::write_vec<3>(t.local_position());
  def["rotation"] = detail::write_vec<3>(t.local_euler_angles());
  def["scale"] = detail::write_vec<3>(t.local_scale());
  Json comps = Json::array();
  for (const auto& c : o.components()) {
    const ComponentClass* cls = c->component_class();
    if (!cls) continue;  // classes made only in code cannot be copied by name
    Json cdef = Json::object();
    cdef["type"] = cls->name;
    cdef["enabled"] = c->enabled();
    for (const Field& f : cls->fields) cdef[f.name] = f.write(*c, ctx);
    comps.push_back(std::move(cdef));
  }
  def["components"] = std::move(comps);
  Json children = Json::array();
  for (const GameObject* child : o.children()) children.push_back(describe_object(*child, ctx));
  def["children"] = std::move(children);
  return def;
}
}  // namespace

// The root given here decides which references become paths and which become handles, and one
// context serves the whole tree.
Json SceneLoader::describe(const GameObject& root) const {
  CopyContext ctx(root);
  return describe_object(root, ctx);
}

// Goes through the engine's loader for templates, so that loader's cache and cycle check apply.
// The Prefab receives the shared definition, and a missing or faulty template throws LoadError.
Prefab load_prefab(Engine& engine, const std::string& name) {
  return Prefab(name, engine.loader_for_templates().template_definition(name));
}

}  // namespace engine
