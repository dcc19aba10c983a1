/*
 * Keeps removed template copies and hands them out again in place of new ones. Pools are keyed by
 * the address of a template's definition, so a definition has to stay at one address while copies
 * of it are parked. A removed tree is tested with fits, then park remakes its components and
 * stores it; take later pops a copy and writes the definition's values over it. apply_object
 * indexes components and children without checking them, so it depends on the shape test made
 * before parking.
 */
#include "platform/core/template_pool.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"

namespace engine {

namespace {

// Does the tree below `o` still have the shape of `def`: the same components
// in the same order and as many children, each fitting its definition?
bool same_shape(const GameObject& o, const Json& def) {
  // A missing "components" or "children" key counts as an empty list, so a bare object fits a
  // definition that names neither.
  static const Json kEmpty = Json::array();
  const auto comps = def.find("components");
  const Json& cdefs = comps != def.end() ? *comps : kEmpty;
  // Extra components matter as much as missing ones: two in the definition and a third added at
  // run time gives 3 against 2, and the tree is not recycled.
  if (o.components().size() != cdefs.size()) return false;
  for (std::size_t i = 0; i < cdefs.size(); ++i) {
    const ComponentClass* cls = o.components()[i]->component_class();
    // reset_object calls remake without testing it, so one component whose class has none rules
    // out the whole tree.
    if (!cls || !cls->remake) return false;
    const auto type = cdefs[i].find("type");
    if (type == cdefs[i].end() || !type->is_string() ||
        type->get_ref<const std::string&>() != cls->name)
      return false;
  }
  const auto kids = def.find("children");
  const Json& kdefs = kids != def.end() ? *kids : kEmpty;
  // The whole tree, which is on its way out (every part's removal pending).
  const std::vector<GameObject*>& kids_now = o.children();
  if (kids_now.size() != kdefs.size()) return false;
  for (std::size_t i = 0; i < kdefs.size(); ++i)
    if (!same_shape(*kids_now[i], kdefs[i])) return false;
  return true;
}

// Pre-order: an object comes before its children, so the root is first.
void collect(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (GameObject* c : o.children()) collect(*c, out);
}

}  // namespace

// References inside a recycled copy are resolved once every value is in.
struct TemplatePool::Reference {
  std::string path;
  std::function<void(GameObject&)> assign;
};

// Collects references while values are applied. They cannot be looked up at once, because a path
// may name an object further down the tree that still carries the name from its old life.
class TemplatePool::Context : public LoadContext {
 public:
  Context(Engine& engine, GameObject& root) : engine_(engine), root_(root) {}
  Engine& engine() override { return engine_; }
  void resolve_object(const std::string& path, std::function<void(GameObject&)> assign) override {
    pending_.push_back({path, std::move(assign)});
  }
  void resolve_all() {
    // An assign callback must not queue another reference: growing pending_ would invalidate this
    // loop.
    for (Reference& r : pending_) {
      // Paths start at the copy's root, as in the template's file.
      const std::string_view path = r.path;
      // For "Ship/Gun/Tip" the slash is at 4: "Ship" must equal the root's name and "Gun/Tip" is
      // searched below it. Without a slash the whole path is compared and the target is the root
      // itself.
      const auto slash = path.find('/');
      GameObject* target = nullptr;
      if (path.substr(0, slash) == root_.name())
        target = slash == std::string_view::npos ? &root_ : root_.find(path.substr(slash + 1));
      if (!target) throw LoadError("no object at path \"" + r.path + "\"");
      r.assign(*target);
    }
  }

 private:
  Engine& engine_;
  GameObject& root_;
  std::vector<Reference> pending_;
};

TemplatePool::TemplatePool(Engine& engine) : engine_(engine) {}
// Defined here because freeing the parked copies needs the full GameObject type, which the header
// only declares.
TemplatePool::~TemplatePool() = default;

void TemplatePool::set_enabled(bool on) {
  enabled_ = on;
  if (!on) clear();
}

// Has to hold before park is called, since park checks nothing itself. The size limit also keeps a
// pool within the capacity that reserve gave it.
bool TemplatePool::fits(const GameObject& root) const {
  if (!enabled_ || !root.template_definition_) return false;
  const auto it = pools_.find(root.template_definition_);
  if (it != pools_.end() && it->second.size() >= kMaxPerTemplate) return false;
  return same_shape(root, *root.template_definition_);
}

void TemplatePool::reset_object(GameObject& o) {
  // Everything of the old life goes: handles, run-time state, resources.
  o.renew_handle();
  // remake resets the component at its own address, including the links the engine set on it. The
  // class, callback flags and virtual_runs_ are therefore read out first and put back afterwards,
  // and owner and engine are set again from the object.
  for (auto& c : o.components_) {
    Component* comp = c.get();
    const ComponentClass* cls = comp->class_;
    const std::uint8_t callbacks = comp->callbacks_;
    const bool virtual_runs = comp->virtual_runs_;
    cls->remake(comp);
    comp->owner_ = &o;
    comp->engine_ = &o.engine();
    comp->class_ = cls;
    comp->callbacks_ = callbacks;
    comp->virtual_runs_ = virtual_runs;
  }
  o.active_in_hierarchy_ = false;
  o.in_world_ = false;
  o.persistent_ = false;
  o.removal_pending_ = false;
}

// The tree is listed before anything is reset. walk_ is a member so that its capacity carries over
// from one call to the next.
void TemplatePool::park(std::unique_ptr<GameObject> root) {
  walk_.clear();
  collect(*root, walk_);
  for (GameObject* o : walk_) reset_object(*o);
  // The key is read from root before root is moved into the pool.
  auto& pool = pools_[root->template_definition_];
  pool.push_back(std::move(root));
}

void TemplatePool::reserve(const Json& definition) {
  pools_[&definition].reserve(kMaxPerTemplate);
}

// Writes a value for every object property, with a default where the key is absent, because
// parking leaves the old name, tag, layer and transform in place. Without "position", for example,
// a copy removed at (9, 0, 0) goes back to 0.
void TemplatePool::apply_object(GameObject& o, const Json& def, Context& ctx) {
  o.name_ = def.at("name").get_ref<const std::string&>();
  const auto tag = def.find("tag");
  if (tag != def.end())
    o.tag_ = tag->get_ref<const std::string&>();
  else
    o.tag_ = "Untagged";
  const auto layer = def.find("layer");
  o.layer_ = layer != def.end() ? layer->get<int>() : 0;
  const auto active = def.find("active");
  o.active_self_ = active == def.end() || active->get<bool>();
  const auto pos = def.find("position");
  o.transform().set_local_position(pos != def.end() ? detail::read_vec<3>(*pos) : Vec3(0));
  const auto rot = def.find("rotation");
  o.transform().set_local_rotation(rot != def.end() ? quat_from_euler(detail::read_vec<3>(*rot))
                                                    : identity_rotation());
  const auto scale = def.find("scale");
  o.transform().set_local_scale(scale != def.end() ? detail::read_vec<3>(*scale) : Vec3(1));

  if (const auto comps = def.find("components"); comps != def.end()) {
    for (std::size_t i = 0; i < comps->size(); ++i) {
      const Json& cdef = (*comps)[i];
      Component& c = *o.components_[i];
      const ComponentClass& cls = *c.class_;
      // Only keys present in the definition are written; other fields keep what remake gave them.
      // References are merely queued in ctx here.
      for (auto f = cdef.begin(); f != cdef.end(); ++f) {
        if (f.key() == "type") continue;
        if (f.key() == "enabled") {
          c.enabled_ = f->get<bool>();
          continue;
        }
        // The definition was checked when the template was first read.
        if (const Field* field = cls.find_field(f.key())) field->read(c, *f, ctx);
      }
    }
  }
  if (const auto kids = def.find("children"); kids != def.end())
    for (std::size_t i = 0; i < kids->size(); ++i) apply_object(*o.children_[i], (*kids)[i], ctx);
}

// Names must be in place before resolve_all, which finds its targets by name. A failure may leave
// the tree half written, so the caller must not use it after false.
bool TemplatePool::apply(GameObject& root, const Json& definition) {
  Context ctx(engine_, root);
  try {
    apply_object(root, definition, ctx);
    ctx.resolve_all();
  } catch (const std::exception& e) {
    Log::error(std::string("a recycled copy could not be reset (made afresh): ") + e.what());
    return false;
  }
  return true;
}

std::unique_ptr<GameObject> TemplatePool::take(const Json& definition) {
  if (!enabled_) return nullptr;
  const auto it = pools_.find(&definition);
  if (it == pools_.end() || it->second.empty()) return nullptr;
  // Last in, first out. The copy leaves the pool before its values are applied, so one that fails
  // is freed on return and not offered again.
  std::unique_ptr<GameObject> root = std::move(it->second.back());
  it->second.pop_back();
  if (!apply(*root, definition)) return nullptr;
  ++reused_;
  return root;
}

std::size_t TemplatePool::pooled(const Json& definition) const {
  const auto it = pools_.find(&definition);
  return it == pools_.end() ? 0 : it->second.size();
}

std::size_t TemplatePool::pooled() const {
  std::size_t n = 0;
  for (const auto& [def, pool] : pools_) n += pool.size();
  return n;
}

void TemplatePool::clear() {
  pools_.clear();
}

}  // namespace engine
