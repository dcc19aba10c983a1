#include "platform/physics/physics_world.h"

// Index:
//  - filtering (layers, static pairs, one body's own colliders)
//  - shapes and proxies: building the Bullet objects of one scene object
//  - the fixed step: sync in, step, sync out, sweeps, contacts, events
//  - queries

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Dynamics/btActionInterface.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/exact_ray.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/rigid_body.h"

namespace engine {

namespace {

PhysicsProxy* proxy_of(const btCollisionObject* o) {
  return o ? static_cast<PhysicsProxy*>(o->getUserPointer()) : nullptr;
}

// Contacts closer than this count as touching. Bullet keeps manifold points
// up to its breaking threshold apart; predictive points of continuous
// collision may lie further and are not contacts yet.
constexpr btScalar kTouchDistance = btScalar(0.03);

std::uint64_t pair_key(const Collider& a, const Collider& b) {
  std::uint64_t x = a.handle().index, y = b.handle().index;
  if (x > y) std::swap(x, y);
  return (x << 32) | y;
}

}  // namespace

// ------------------------------------------------------------ the world state

struct PhysicsWorld::Impl {
  struct Filter : btOverlapFilterCallback {
    const Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
      const PhysicsProxy* pa = proxy_of(static_cast<const btCollisionObject*>(a->m_clientObject));
      const PhysicsProxy* pb = proxy_of(static_cast<const btCollisionObject*>(b->m_clientObject));
      if (!pa || !pb) return (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0;
      return impl->may_meet(*pa, *pb);
    }
  };

  // A contact pair that began this step, reported after all are collected.
  struct Event {
    Handle a, b;  // colliders
    bool trigger = false;
    Vec3 point{0};
    Vec3 normal_on_b{0};  // from b towards a
    Vec3 velocity_a{0}, velocity_b{0};
  };

  // Runs the world's actions from inside Bullet's step.
  struct ActionRunner : btActionInterface {
    std::vector<PhysicsAction*> actions;
    void updateAction(btCollisionWorld*, btScalar dt) override {
      for (PhysicsAction* a : actions) a->physics_step(float(dt));
    }
    void debugDraw(btIDebugDraw*) override {}
  };

  // Bullet's dispatcher, but a pair is not worked out again while neither
  // of its objects has moved: the same poses give the same contacts, which
  // its manifold holds already (the solver's impulses kept in it stay, as
  // they would when its points were found again). A parked car's or plane's
  // trigger on the wide ground box, or a soldier standing still, are such
  // pairs, and box against box is costly there.
  struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    // Counts the passes over the pairs; a proxy's `moved_pass` and a pair's
    // last worked-out pass are read against it.
    std::uint64_t pass = 0;

    void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override {
      ++pass;
      btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
    }

    // The last pass in which the object's pose differed from the pass
    // before. Every pair is visited in every pass, so an object in a pair is
    // looked at in each pass that pair lives through.
    static std::uint64_t moved_pass(PhysicsProxy& p, const btCollisionObject& o,
                                    std::uint64_t pass) {
      if (p.seen_pass != pass) {
        if (p.seen_pass == 0 ||
            std::memcmp(&p.seen_pose, &o.getWorldTransform(), sizeof(btTransform)) != 0) {
          p.seen_pose = o.getWorldTransform();
          p.moved_pass = pass;
        }
        p.seen_pass = pass;
      }
      return p.moved_pass;
    }

    static void near_callback(btBroadphasePair& pair, btCollisionDispatcher& base,
                              const btDispatcherInfo& info) {
      auto& d = static_cast<Dispatcher&>(base);
      const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
      const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
      PhysicsProxy* pa = proxy_of(a);
      PhysicsProxy* pb = proxy_of(b);
      if (pa && pb) {
        // A new pair starts at 0 (Bullet clears this word when it makes one).
        static_assert(sizeof(pair.m_internalInfo1) >= sizeof(std::uintptr_t));
        const auto worked_out = reinterpret_cast<std::uintptr_t>(pair.m_internalInfo1);
        const std::uint64_t moved =
            std::max(moved_pass(*pa, *a, d.pass), moved_pass(*pb, *b, d.pass));
        if (worked_out != 0 && pair.m_algorithm && moved <= worked_out) return;
        pair.m_internalInfo1 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(d.pass));
      }
      btCollisionDispatcher::defaultNearCallback(pair, base, info);
    }
  };

  Engine& engine;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  Filter filter;
  ActionRunner actions;
  std::uint32_t collide[32];
  std::vector<PhysicsProxy*> proxies;  // every live Bullet object
  // Parked proxies waiting to be taken over (see PhysicsProxy). At most
  // kMaxSpares, past which retired proxies are freed: as many as a template's
  // pool keeps copies, so a burst of shots parked there all keep theirs.
  static constexpr std::size_t kMaxSpares = 4096;
  std::vector<PhysicsProxy*> spares;
  std::uint64_t next_serial = 0;
  // Scratch of refresh and the sweeps, kept so that a warm frame allocates nothing.
  std::vector<Collider*> live_scratch, parts_scratch;
  std::vector<ShapeKey> key_scratch;
  std::vector<PhysicsProxy*> sweep_scratch;
  // The live trigger proxies in the order they went live (serial order):
  // the fast-body sweeps look through them directly while they are few, and
  // skip the search for them when there are none.
  std::vector<PhysicsProxy*> triggers;
  static constexpr std::size_t kFewTriggers = 32;
  // Objects whose Bullet objects are built when next needed (settle).
  static constexpr std::size_t kMaxPending = 4096;
  std::vector<Handle> pending;
  std::vector<std::uint64_t> previous;  // pairs touching after the last step, sorted
  std::vector<std::uint64_t> current;   // being collected
  std::vector<Event> events;
  int body_count = 0;

  explicit Impl(Engine& e) : engine(e) {
    filter.impl = this;
    dispatcher.setNearCallback(&Dispatcher::near_callback);
    std::fill(std::begin(collide), std::end(collide), ~0u);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(btVector3(0, btScalar(-9.81), 0));
    // Static objects keep their bounds until we move them ourselves.
    world.setForceUpdateAllAabbs(false);
    proxies.reserve(256);
    // Both lists are bounded; full room now keeps a frame that parks copies
    // or waits for objects from allocating.
    spares.reserve(kMaxSpares);
    pending.reserve(kMaxPending + 1);
    current.reserve(256);
    previous.reserve(256);
    events.reserve(64);
    world.addAction(&actions);
  }

  // Objects normally go before the services; any body or collider still here
  // forgets the world so that it does not call back into it later.
  ~Impl() {
    world.removeAction(&actions);
    for (PhysicsAction* a : actions.actions) a->world_gone();
    actions.actions.clear();
    while (!proxies.empty()) {
      PhysicsProxy* p = proxies.back();
      for (Collider* c : p->colliders) c->world_ = nullptr;
      if (p->kind == PhysicsProxy::Kind::Body && p->body) p->body->world_ = nullptr;
      detach(p);
      free_proxy(p);
    }
    for (PhysicsProxy* p : spares) free_proxy(p);
    spares.clear();
  }

  // ---------------------------------------------------------------- filtering

  // Parked proxies never get here: they have no user pointer.
  bool may_meet(const PhysicsProxy& a, const PhysicsProxy& b) const {
    if (a.kind == PhysicsProxy::Kind::Static && b.kind == PhysicsProxy::Kind::Static) return false;
    // Neither side moved by physics and neither a trigger (a kinematic body
    // resting on the ground): such a pair never reports anything, so its
    // contacts are never worked out.
    if (!a.dynamic && !b.dynamic && !a.trigger && !b.trigger) return false;
    if (a.body && a.body == b.body) return false;
    return (collide[a.layer] >> b.layer) & 1u;
  }

  // ----------------------------------------------------- shapes and proxies

  // The shape a collider makes at an object scale, as a key (see ShapeKey).
  static ShapeKey shape_key(const Collider& c, const Vec3& scale) {
    const Vec3 s = glm::abs(scale);
    constexpr float kMin = 0.0001f;
    ShapeKey k;
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
      const int axis = std::clamp(cap->direction(), 0, 2);
      const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      const float r = std::max(cap->radius() * across, kMin);
      k.type = ShapeKey::CapsuleX + axis;
      k.size = Vec3(r, std::max(cap->height() * s[axis] - 2 * r, 0.0f), 0);
    } else if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
      k.type = ShapeKey::Box;
      k.size = glm::max(box->size() * s * 0.5f, Vec3(kMin));
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
      k.size.x = std::max(sphere->radius() * std::max({s.x, s.y, s.z}), kMin);
    } else {
      k.size.x = kMin;
    }
    return k;
  }

  static std::unique_ptr<btCollisionShape> make_shape(const ShapeKey& k) {
    switch (k.type) {
      case ShapeKey::CapsuleX:
        return std::make_unique<btCapsuleShapeX>(k.size.x, k.size.y);
      case ShapeKey::CapsuleY:
        return std::make_unique<btCapsuleShape>(k.size.x, k.size.y);
      case ShapeKey::CapsuleZ:
        return std::make_unique<btCapsuleShapeZ>(k.size.x, k.size.y);
      case ShapeKey::Box:
        return std::make_unique<btBoxShape>(to_bt(k.size));
      default:
        return std::make_unique<btSphereShape>(k.size.x);
    }
  }

  static btTransform world_pose(const GameObject& o) {
    const Transform& t = o.transform();
    return btTransform(to_bt(t.rotation()), to_bt(t.position()));
  }

  // The pose of a collider-only proxy: its object's pose with the collider's
  // centre applied (such proxies carry a single collider).
  static btTransform collider_pose(const PhysicsProxy& p) {
    btTransform pose = world_pose(*p.owner);
    const Vec3 c = p.colliders[0]->center() * p.owner->transform().lossy_scale();
    pose.setOrigin(pose * to_bt(c));
    return pose;
  }

  // A new proxy joins Bullet's world; a spare taken over (`reused`) is
  // already in it and only needs its filter, activation and bounds back.
  void add_to_world(PhysicsProxy* p, bool reused) {
    const int group = static_cast<int>(1u << p->layer);
    btCollisionObject& o = *p->object;
    o.setUserPointer(p);
    if (!reused) {
      if (btRigidBody* rb = p->rigid())
        world.addRigidBody(rb, group, -1);
      else
        world.addCollisionObject(&o, group, -1);
    } else {
      btBroadphaseProxy* bp = o.getBroadphaseHandle();
      bp->m_collisionFilterGroup = group;
      bp->m_collisionFilterMask = -1;
      // Bounds at the new pose, and the pairs found there at once, as for a
      // proxy just made (a plain bounds update may skip the pair search).
      world.updateSingleAabb(&o);
      broadphase.setAabbForceUpdate(bp, bp->m_aabbMin, bp->m_aabbMax, &dispatcher);
    }
    p->index = static_cast<int>(proxies.size());
    p->serial = next_serial++;
    proxies.push_back(p);
    if (p->trigger) triggers.push_back(p);
  }

  // Takes a proxy out of the live lists and unlinks its body and colliders.
  void detach(PhysicsProxy* p) {
    if (p->kind == PhysicsProxy::Kind::Body) --body_count;
    // Swap-remove keeps the list compact; the order stays the same from run
    // to run because it depends only on what the scene did.
    const int i = p->index;
    proxies[i] = proxies.back();
    proxies[i]->index = i;
    proxies.pop_back();
    p->index = -1;
    if (p->trigger) triggers.erase(std::find(triggers.begin(), triggers.end(), p));
    for (Collider* c : p->colliders) {
      c->proxy_ = nullptr;
      c->child_index_ = -1;
    }
    if (p->kind == PhysicsProxy::Kind::Body && p->body) p->body->proxy_ = nullptr;
    p->colliders.clear();
    p->owner = nullptr;
    p->body = nullptr;
  }

  void free_proxy(PhysicsProxy* p) {
    if (btRigidBody* rb = p->rigid())
      world.removeRigidBody(rb);
    else
      world.removeCollisionObject(p->object.get());
    delete p;
  }

  // A proxy its object no longer needs: parked for the next object that
  // needs one like it, or freed when enough wait already.
  void retire(PhysicsProxy* p) {
    detach(p);
    if (spares.size() >= kMaxSpares) {
      free_proxy(p);
      return;
    }
    btCollisionObject& o = *p->object;
    o.setUserPointer(nullptr);
    btBroadphaseProxy* bp = o.getBroadphaseHandle();
    bp->m_collisionFilterGroup = 0;
    bp->m_collisionFilterMask = 0;
    broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(bp, &dispatcher);
    if (btRigidBody* rb = p->rigid()) {
      rb->setLinearVelocity(btVector3(0, 0, 0));
      rb->setAngularVelocity(btVector3(0, 0, 0));
      rb->clearForces();
    }
    o.forceActivationState(DISABLE_SIMULATION);
    spares.push_back(p);
  }

  // A parked proxy of this kind with exactly these shapes, taken out of the
  // spares; null when there is none. The most recently parked is preferred
  // (a copy taken straight back from its template's pool finds its own).
  PhysicsProxy* take_spare(PhysicsProxy::Kind kind, bool kinematic, bool trigger, bool compound,
                           const std::vector<ShapeKey>& keys) {
    for (std::size_t i = spares.size(); i-- > 0;) {
      PhysicsProxy* p = spares[i];
      if (p->kind != kind || p->kinematic != kinematic || p->trigger != trigger ||
          (p->compound != nullptr) != compound || p->keys != keys)
        continue;
      spares.erase(spares.begin() + static_cast<std::ptrdiff_t>(i));
      return p;
    }
    return nullptr;
  }

  static RigidBody* live_body_above(const GameObject& o) {
    for (const GameObject* a = o.parent(); a; a = a->parent())
      if (RigidBody* rb = a->get_component<RigidBody>(); rb && rb->is_live() && !rb->gone_)
        return rb;
    return nullptr;
  }

  void make_collider_proxy(Collider& c, RigidBody* followed) {
    GameObject& owner = c.game_object();
    const auto kind = followed ? PhysicsProxy::Kind::Follower : PhysicsProxy::Kind::Static;
    key_scratch.clear();
    key_scratch.push_back(shape_key(c, owner.transform().lossy_scale()));
    PhysicsProxy* p = take_spare(kind, false, c.is_trigger(), false, key_scratch);
    const bool reused = p != nullptr;
    if (!p) {
      p = new PhysicsProxy;
      p->kind = kind;
      p->trigger = c.is_trigger();
      p->keys = key_scratch;
      p->shapes.push_back(make_shape(key_scratch[0]));
      p->object = std::make_unique<btCollisionObject>();
      btCollisionObject& o = *p->object;
      o.setCollisionShape(p->shapes[0].get());
      int flags =
          followed ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
      if (p->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      o.setCollisionFlags(flags);
    }
    p->owner = &owner;
    p->body = followed;
    p->dynamic = followed && !followed->is_kinematic();
    p->layer = owner.layer();
    p->colliders.push_back(&c);
    btCollisionObject& o = *p->object;
    o.forceActivationState(followed ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    const btTransform pose = collider_pose(*p);
    o.setWorldTransform(pose);
    o.setInterpolationWorldTransform(pose);
    o.setHitFraction(1);
    p->stamp = hierarchy_stamp(owner);
    c.proxy_ = p;
    c.child_index_ = 0;
    add_to_world(p, reused);
  }

  void make_body_proxy(RigidBody& rb, const std::vector<Collider*>& parts) {
    GameObject& owner = rb.game_object();
    const Vec3 scale = owner.transform().lossy_scale();
    const bool compound = parts.size() > 1 || (parts.size() == 1 && parts[0]->center() != Vec3(0));
    const bool trigger = parts.empty() || std::all_of(parts.begin(), parts.end(),
                                                      [](Collider* c) { return c->is_trigger(); });
    key_scratch.clear();
    for (Collider* c : parts) {
      ShapeKey k = shape_key(*c, scale);
      if (compound) k.offset = c->center() * scale;
      key_scratch.push_back(k);
    }
    PhysicsProxy* p =
        take_spare(PhysicsProxy::Kind::Body, rb.is_kinematic(), trigger, compound, key_scratch);
    const bool reused = p != nullptr;
    if (!p) {
      p = new PhysicsProxy;
      p->kind = PhysicsProxy::Kind::Body;
      p->kinematic = rb.is_kinematic();
      p->trigger = trigger;
      p->keys = key_scratch;
      btCollisionShape* shape = nullptr;
      if (parts.empty()) {
        p->shapes.push_back(std::make_unique<btEmptyShape>());
        shape = p->shapes[0].get();
      } else if (!compound) {
        p->shapes.push_back(make_shape(key_scratch[0]));
        shape = p->shapes[0].get();
      } else {
        p->compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
        for (const ShapeKey& k : key_scratch) {
          p->shapes.push_back(make_shape(k));
          btTransform local;
          local.setIdentity();
          local.setOrigin(to_bt(k.offset));
          p->compound->addChildShape(local, p->shapes.back().get());
        }
        shape = p->compound.get();
      }
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape, btVector3(0, 0, 0));
      auto body = std::make_unique<btRigidBody>(info);
      int flags = body->getCollisionFlags();
      if (p->kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      if (p->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      body->setCollisionFlags(flags);
      p->object = std::move(body);
      // Continuous collision: a body that moves more than half its smallest
      // extent in a step is swept as a sphere that fits inside it.
      btVector3 lo, hi;
      btTransform id;
      id.setIdentity();
      shape->getAabb(id, lo, hi);
      const btVector3 ext = (hi - lo) * btScalar(0.5);
      const btScalar smallest = std::max(btScalar(0.001), std::min({ext.x(), ext.y(), ext.z()}));
      if (!parts.empty()) {
        p->sweep_radius = float(smallest * btScalar(0.9));
        p->sweep_threshold = float(smallest);
        p->rigid()->setCcdMotionThreshold(smallest);
        p->rigid()->setCcdSweptSphereRadius(smallest * btScalar(0.9));
      }
    }
    p->owner = &owner;
    p->body = &rb;
    p->dynamic = !rb.is_kinematic();
    p->layer = owner.layer();
    for (std::size_t i = 0; i < parts.size(); ++i) {
      parts[i]->proxy_ = p;
      parts[i]->child_index_ = static_cast<int>(i);
      p->colliders.push_back(parts[i]);
    }
    btRigidBody& b = *p->rigid();
    // As a body just made: at rest at the object's pose, awake, no forces.
    const btTransform pose = world_pose(owner);
    b.setWorldTransform(pose);
    b.setInterpolationWorldTransform(pose);
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b.clearForces();
    b.setHitFraction(1);
    b.forceActivationState(rb.is_kinematic() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.setDeactivationTime(0);
    rb.proxy_ = p;
    apply_settings(*p, rb);
    if (!rb.is_kinematic()) {
      b.setLinearVelocity(to_bt(rb.velocity_));
      b.setAngularVelocity(to_bt(rb.angular_velocity_) * b.getAngularFactor());
    }
    p->stamp = hierarchy_stamp(owner);
    ++body_count;
    add_to_world(p, reused);
  }

  void apply_settings(PhysicsProxy& p, RigidBody& rb) {
    btRigidBody& b = *p.rigid();
    const bool kinematic = rb.is_kinematic();
    btVector3 inertia(0, 0, 0);
    if (!kinematic && b.getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE)
      b.getCollisionShape()->calculateLocalInertia(rb.mass(), inertia);
    b.setMassProps(kinematic ? 0 : rb.mass(), inertia);
    b.updateInertiaTensor();
    if (rb.use_gravity()) {
      b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(world.getGravity());
    } else {
      b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(btVector3(0, 0, 0));
    }
    auto damping = [](float rate) { return btScalar(1 - std::exp(-std::max(rate, 0.0f))); };
    b.setDamping(damping(rb.drag()), damping(rb.angular_drag()));
    b.setAngularFactor(btVector3(rb.freeze_rotation_x() ? 0 : 1, rb.freeze_rotation_y() ? 0 : 1,
                                 rb.freeze_rotation_z() ? 0 : 1));
    if (!kinematic) b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
    b.activate(true);
  }

  // Rebuilds the Bullet objects of one scene object from its live body and
  // colliders. The old ones are retired first, so an object rebuilt as it
  // was takes its own proxies straight back. With `may_wait`, an object on
  // its way into or out of the world is left for settle() (see refresh in
  // the header): its body would otherwise be made without the colliders
  // about to join it, or its colliders made static for the moment before
  // they go too.
  void refresh(GameObject& o, bool may_wait) {
    RigidBody* rb = o.get_component<RigidBody>();
    const bool had_body = rb && rb->proxy_;
    if (had_body) {
      if (!rb->is_kinematic()) {
        rb->velocity_ = to_vec(rb->proxy_->rigid()->getLinearVelocity());
        rb->angular_velocity_ = to_vec(rb->proxy_->rigid()->getAngularVelocity());
      }
      retire(rb->proxy_);
    }
    std::vector<Collider*>& live = live_scratch;
    live.clear();
    bool joining = false;  // a collider about to go live
    for (const auto& comp : o.components()) {
      auto* c = dynamic_cast<Collider*>(comp.get());
      if (!c) continue;
      if (c->proxy_ && c->proxy_->owner == &o) retire(c->proxy_);
      if (c->is_live() && !c->gone_) live.push_back(c);
      joining = joining ||
                (c->enabled() && !c->is_live() && !c->off_ && !c->gone_ && o.active_in_hierarchy());
    }
    if (rb && (!rb->is_live() || rb->gone_)) rb = nullptr;
    const bool arriving = rb && joining;
    const bool leaving = !rb && had_body && o.removal_pending() && !live.empty();
    if (may_wait && (arriving || leaving)) {
      pending.push_back(o.handle());
      // A paused game takes no steps: the list stays short all the same.
      if (pending.size() > kMaxPending) settle();
      return;
    }
    if (rb) {
      std::vector<Collider*>& parts = parts_scratch;
      parts.clear();
      for (Collider* c : live)
        if (!c->is_trigger()) parts.push_back(c);
      if (parts.empty()) parts = live;
      make_body_proxy(*rb, parts);
      for (Collider* c : live)
        if (!c->proxy_) make_collider_proxy(*c, rb);
    } else {
      RigidBody* above = live_body_above(o);
      for (Collider* c : live) make_collider_proxy(*c, above);
    }
  }

  void refresh_children(GameObject& o) {
    for (GameObject* child : o.children()) {
      bool has = false;
      for (const auto& comp : child->components())
        if (dynamic_cast<Collider*>(comp.get())) has = true;
      if (has) refresh(*child, true);
      refresh_children(*child);
    }
  }

  // Whether a live body or collider of `o` lacks its Bullet object.
  static bool unbuilt(const GameObject& o) {
    for (const auto& comp : o.components()) {
      if (auto* c = dynamic_cast<const Collider*>(comp.get())) {
        if (c->is_live() && !c->gone_ && !c->proxy_) return true;
      } else if (auto* rb = dynamic_cast<const RigidBody*>(comp.get())) {
        if (rb->is_live() && !rb->gone_ && !rb->proxy_) return true;
      }
    }
    return false;
  }

  void settle() {
    // Objects removed or recycled since have new handles and are skipped.
    for (std::size_t i = 0; i < pending.size(); ++i)
      if (GameObject* o = Ref<GameObject>::from_handle(pending[i]).get(); o && unbuilt(*o))
        refresh(*o, false);
    pending.clear();
  }

  void forget_pairs_of(const Collider& c) {
    const std::uint64_t i = c.handle().index;
    auto involves = [i](std::uint64_t k) { return (k >> 32) == i || (k & 0xffffffffu) == i; };
    previous.erase(std::remove_if(previous.begin(), previous.end(), involves), previous.end());
  }

  // ------------------------------------------------------------ the fixed step

  // Moves Bullet objects whose transforms were changed by code. With
  // `followers_only`, just the colliders that follow bodies (after the step
  // wrote the bodies' poses).
  void sync_in(bool followers_only) {
    for (PhysicsProxy* p : proxies) {
      if (followers_only && p->kind != PhysicsProxy::Kind::Follower) continue;
      btCollisionObject& o = *p->object;
      if (p->layer != p->owner->layer()) {
        p->layer = p->owner->layer();
        o.getBroadphaseHandle()->m_collisionFilterGroup = static_cast<int>(1u << p->layer);
        world.refreshBroadphaseProxy(&o);
      }
      const std::uint32_t stamp = hierarchy_stamp(*p->owner);
      if (stamp == p->stamp) continue;
      p->stamp = stamp;
      if (p->kind == PhysicsProxy::Kind::Body) {
        const btTransform pose = world_pose(*p->owner);
        o.setWorldTransform(pose);
        o.setInterpolationWorldTransform(pose);
        o.activate(true);
        if (p->body->is_kinematic()) world.updateSingleAabb(&o);
      } else {
        const btTransform pose = collider_pose(*p);
        o.setWorldTransform(pose);
        o.setInterpolationWorldTransform(pose);
        world.updateSingleAabb(&o);
      }
    }
  }

  void write_back() {
    for (PhysicsProxy* p : proxies) {
      if (p->kind != PhysicsProxy::Kind::Body || !p->dynamic) continue;
      const btCollisionObject& o = *p->object;
      if (!o.isActive()) continue;
      const btTransform& t = o.getWorldTransform();
      p->owner->transform().set_position_and_rotation(to_vec(t.getOrigin()),
                                                      to_quat(t.getRotation()));
      p->stamp = hierarchy_stamp(*p->owner);
    }
  }

  // Callback of a sweep against one object.
  struct SweepHit : btCollisionWorld::ConvexResultCallback {
    int child = -1;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
      if (r.m_hitFraction < m_closestHitFraction) {
        m_closestHitFraction = r.m_hitFraction;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      }
      return m_closestHitFraction;
    }
  };

  // Every solid object a trigger body's sphere crossed.
  struct SweepAll : btCollisionWorld::ConvexResultCallback {
    Impl* impl = nullptr;
    PhysicsProxy* mover = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const PhysicsProxy* other =
          proxy_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      return other && !other->trigger && impl->may_meet(*mover, *other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
      PhysicsProxy* other = proxy_of(r.m_hitCollisionObject);
      const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
      impl->add_contact(*mover, mover->colliders[0], *other, other->collider_at(child), true,
                        to_vec(r.m_hitPointLocal), to_vec(r.m_hitNormalLocal));
      return 1;  // keep going: every crossed object counts
    }
  };

  // Triggers a fast body's path may cross: live, meeting the body, bounds
  // overlapping the path's box.
  struct NearTriggers : btBroadphaseAabbCallback {
    const Impl* impl = nullptr;
    const PhysicsProxy* mover = nullptr;
    btVector3 lo, hi;
    std::vector<PhysicsProxy*>* out = nullptr;
    bool process(const btBroadphaseProxy* bp) override {
      PhysicsProxy* t = proxy_of(static_cast<const btCollisionObject*>(bp->m_clientObject));
      if (!t || t == mover || !t->trigger || !impl->may_meet(*mover, *t)) return true;
      if (TestAabbAgainstAabb2(lo, hi, bp->m_aabbMin, bp->m_aabbMax)) out->push_back(t);
      return true;
    }
  };

  // Bodies that moved further than their own size in this step are swept
  // along their path against triggers, which continuous collision ignores.
  void sweep_fast_bodies() {
    for (PhysicsProxy* p : proxies) {
      if (p->kind != PhysicsProxy::Kind::Body || !p->dynamic || p->colliders.empty()) continue;
      // A solid body's sweep meets only triggers other than itself: with
      // none in the world there is nothing to look for.
      const bool other_triggers = triggers.size() > (p->trigger ? 1u : 0u);
      if (!other_triggers && !p->trigger) continue;
      const btVector3 to = p->object->getWorldTransform().getOrigin();
      const btVector3 from = p->prev_position;
      if ((to - from).length2() <= btScalar(p->sweep_threshold * p->sweep_threshold)) continue;
      btSphereShape sphere(p->sweep_radius);
      btTransform a, b;
      a.setIdentity();
      b.setIdentity();
      a.setOrigin(from);
      b.setOrigin(to);
      const btVector3 r(p->sweep_radius, p->sweep_radius, p->sweep_radius);
      btVector3 lo = from, hi = from;
      lo.setMin(to);
      hi.setMax(to);
      lo -= r;
      hi += r;
      // The triggers whose bounds the path's box meets, from the broadphase,
      // taken in the order the triggers went live (as a walk of them all
      // would meet them) so that events come in the same order every run.
      std::vector<PhysicsProxy*>& near = sweep_scratch;
      near.clear();
      NearTriggers collect;
      collect.impl = this;
      collect.mover = p;
      collect.lo = lo;
      collect.hi = hi;
      collect.out = &near;
      if (triggers.size() <= kFewTriggers) {
        // A few triggers: looked at one by one, already in serial order.
        for (PhysicsProxy* t : triggers) collect.process(t->object->getBroadphaseHandle());
      } else {
        broadphase.aabbTest(lo, hi, collect);
        std::sort(near.begin(), near.end(), [](const PhysicsProxy* x, const PhysicsProxy* y) {
          return x->serial < y->serial;
        });
      }
      for (PhysicsProxy* t : near) {
        SweepHit hit;
        btCollisionWorld::objectQuerySingle(&sphere, a, b, t->object.get(),
                                            t->object->getCollisionShape(),
                                            t->object->getWorldTransform(), hit, 0);
        if (hit.hasHit())
          add_contact(*p, p->colliders[0], *t, t->collider_at(hit.child), true, Vec3(0), Vec3(0));
      }
      if (p->trigger) {
        SweepAll all;
        all.impl = this;
        all.mover = p;
        world.convexSweepTest(&sphere, a, b, all);
      }
    }
  }

  void add_contact(const PhysicsProxy& pa, Collider* ca, const PhysicsProxy& pb, Collider* cb,
                   bool trigger, const Vec3& point, const Vec3& normal_on_b) {
    if (!ca || !cb || ca == cb) return;
    if (!trigger && !pa.dynamic && !pb.dynamic) return;
    const std::uint64_t key = pair_key(*ca, *cb);
    current.push_back(key);
    if (std::binary_search(previous.begin(), previous.end(), key)) return;
    for (const Event& e : events)
      if ((e.a == ca->handle() && e.b == cb->handle()) ||
          (e.a == cb->handle() && e.b == ca->handle()))
        return;
    Event e;
    e.a = ca->handle();
    e.b = cb->handle();
    e.trigger = trigger;
    e.point = point;
    e.normal_on_b = normal_on_b;
    e.velocity_a = velocity_before(pa);
    e.velocity_b = velocity_before(pb);
    events.push_back(e);
  }

  static Vec3 velocity_before(const PhysicsProxy& p) {
    if (p.kind == PhysicsProxy::Kind::Body) return to_vec(p.prev_velocity);
    if (p.kind == PhysicsProxy::Kind::Follower && p.body && p.body->proxy_)
      return to_vec(p.body->proxy_->prev_velocity);
    return Vec3(0);
  }

  void collect_contacts() {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const int points = m->getNumContacts();
      if (points == 0) continue;
      PhysicsProxy* pa = proxy_of(m->getBody0());
      PhysicsProxy* pb = proxy_of(m->getBody1());
      if (!pa || !pb) continue;
      const bool trigger = pa->trigger || pb->trigger;
      const bool single = pa->colliders.size() <= 1 && pb->colliders.size() <= 1;
      int deepest = -1;
      for (int k = 0; k < points; ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        if (pt.getDistance() > kTouchDistance) continue;
        if (single) {
          if (deepest < 0 || pt.getDistance() < m->getContactPoint(deepest).getDistance())
            deepest = k;
          continue;
        }
        add_contact(*pa, pa->collider_at(pt.m_index0), *pb, pb->collider_at(pt.m_index1), trigger,
                    to_vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5),
                    to_vec(pt.m_normalWorldOnB));
      }
      if (deepest >= 0) {
        const btManifoldPoint& pt = m->getContactPoint(deepest);
        add_contact(*pa, pa->collider_at(0), *pb, pb->collider_at(0), trigger,
                    to_vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5),
                    to_vec(pt.m_normalWorldOnB));
      }
    }
  }

  static GameObject& reported_object(Collider& c) {
    RigidBody* rb = c.attached_rigidbody();
    return rb ? rb->game_object() : c.game_object();
  }

  // Calls `fn` on every live component of the collider's object and, for a
  // collider following a body from a child object, of the body's object.
  // Stops as soon as either collider of the pair is gone or disabled.
  template <class Fn>
  void deliver(Handle self, Handle other, Fn fn) {
    auto alive = [&] {
      auto* a = Ref<Collider>::from_handle(self).get();
      auto* b = Ref<Collider>::from_handle(other).get();
      return a && b && a->is_live() && b->is_live();
    };
    if (!alive()) return;
    Collider* c = Ref<Collider>::from_handle(self).get();
    GameObject* first = &c->game_object();
    RigidBody* rb = c->attached_rigidbody();
    GameObject* second = rb && &rb->game_object() != first ? &rb->game_object() : nullptr;
    for (GameObject* o : {first, second}) {
      if (!o) continue;
      for (std::size_t i = 0; i < o->components().size(); ++i) {
        if (!alive()) return;
        Component* comp = o->components()[i].get();
        if (comp->is_live()) fn(*comp, *Ref<Collider>::from_handle(other).get());
      }
    }
  }

  void dispatch_events() {
    for (std::size_t i = 0; i < events.size(); ++i) {
      const Event e = events[i];
      if (e.trigger) {
        auto trig = [](Component& comp, Collider& other) { comp.on_trigger_enter(other); };
        deliver(e.a, e.b, trig);
        deliver(e.b, e.a, trig);
      } else {
        auto collide_with = [](const Vec3& point, const Vec3& normal, const Vec3& relative) {
          return [=](Component& comp, Collider& other) {
            Collision c;
            c.collider = &other;
            c.rigidbody = other.attached_rigidbody();
            c.game_object = &reported_object(other);
            c.transform = &c.game_object->transform();
            c.point = point;
            c.normal = normal;
            c.relative_velocity = relative;
            comp.on_collision_enter(c);
          };
        };
        deliver(e.a, e.b, collide_with(e.point, e.normal_on_b, e.velocity_a - e.velocity_b));
        deliver(e.b, e.a, collide_with(e.point, -e.normal_on_b, e.velocity_b - e.velocity_a));
      }
    }
    events.clear();
  }

  void step(float dt) {
    settle();
    // Parked proxies are touched every step, so that Bullet keeps them with
    // its moving objects: left still, it moves them to its resting set and
    // back when they are taken over, making and freeing tree nodes each time.
    for (PhysicsProxy* p : spares) {
      btBroadphaseProxy* bp = p->object->getBroadphaseHandle();
      broadphase.setAabb(bp, bp->m_aabbMin, bp->m_aabbMax, &dispatcher);
    }
    sync_in(false);
    for (PhysicsProxy* p : proxies) {
      if (btRigidBody* rb = p->rigid()) {
        p->prev_position = rb->getWorldTransform().getOrigin();
        p->prev_velocity = rb->getLinearVelocity();
      }
    }
    // maxSubSteps 0: exactly one internal step of dt, no interpolation.
    world.stepSimulation(btScalar(dt), 0, btScalar(dt));
    write_back();
    sync_in(true);
    current.clear();
    events.clear();
    collect_contacts();
    sweep_fast_bodies();
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());
    previous.swap(current);
    dispatch_events();
  }

  // --------------------------------------------------------------- queries

  static void fill_hit(RaycastHit* hit, PhysicsProxy& p, int child, const btVector3& point,
                       const btVector3& normal, float distance) {
    if (!hit) return;
    Collider* c = p.collider_at(p.compound ? child : 0);
    hit->point = to_vec(point);
    hit->normal = glm::normalize(to_vec(normal));
    hit->distance = distance;
    hit->collider = c;
    hit->rigidbody = p.body;
    hit->game_object = c ? &reported_object(*c) : p.owner;
    hit->transform = &hit->game_object->transform();
  }

  // Casts read the layer from the object itself, so a layer changed by code
  // this frame already counts. Triggers are never hit.
  static bool cast_may_hit(const btBroadphaseProxy* proxy, std::uint32_t mask) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const PhysicsProxy* p = proxy_of(o);
    return p && !p->trigger && ((mask >> p->owner->layer()) & 1u);
  }

  // Scratch of PhysicsWorld::linecasts, kept so that a steady run of
  // particle sweeps allocates nothing.
  struct SweepScratch {
    struct Ray {
      btVector3 lo, hi;  // the segment's box
      bool live;         // long enough to cast
    };
    std::vector<Ray> rays;
    struct Box {
      btScalar lo[3], hi[3];
    };
    std::vector<const btBroadphaseProxy*> candidates;
    std::vector<Box> boxes;                      // the candidates' boxes with the slack
    std::vector<const btBroadphaseProxy*> near;  // those one segment's box meets
    std::vector<std::uint32_t> stamp;            // per candidate: last segment tested + 1
    std::vector<std::uint32_t> cell_start;       // grid cells as ranges of cell_items
    std::vector<std::uint32_t> cell_items;       // candidate indices
    // What the grid was built for: its box, and the candidates with their
    // bounds then.
    struct Bounds {
      btVector3 lo, hi;
    };
    bool grid_kept = false;
    btVector3 grid_lo{0, 0, 0}, grid_hi{0, 0, 0};
    std::vector<const btBroadphaseProxy*> grid_candidates;
    std::vector<Bounds> grid_bounds;
  };
  SweepScratch sweeps;

  struct RayHit : btCollisionWorld::ClosestRayResultCallback {
    // Bullet's cast of the shapes not worked out exactly takes the GJK form:
    // the default one misses a segment that starts within the collision
    // margin of a face.
    RayHit(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
      m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    int child = -1;
    std::uint32_t mask = ~0u;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return cast_may_hit(proxy, mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
      const btScalar f = ClosestRayResultCallback::addSingleResult(r, normal_in_world);
      if (r.m_hitFraction <= m_closestHitFraction)
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      return f;
    }
  };

  // One object's part in a ray cast: boxes and balls exactly, any other
  // shape by Bullet's own cast.
  static void cast_one(btCollisionObject& o, RayHit& cb) {
    btScalar fraction;
    btVector3 normal;
    switch (exact_ray(o, cb.m_rayFromWorld, cb.m_rayToWorld, &fraction, &normal)) {
      case ExactRay::Miss:
        return;
      case ExactRay::Hit:
        // As Bullet keeps the nearest: a later shape at the same distance
        // does not take the hit from an earlier one. A segment that ends on
        // a face touches it (the search starts at the end, fraction 1).
        if (fraction < cb.m_closestHitFraction || (fraction == 1 && !cb.hasHit())) {
          cb.m_closestHitFraction = fraction;
          cb.m_collisionObject = &o;
          cb.m_hitNormalWorld = normal;
          cb.m_hitPointWorld.setInterpolate3(cb.m_rayFromWorld, cb.m_rayToWorld, fraction);
          cb.child = -1;
        }
        return;
      case ExactRay::NotExact:
        break;
    }
    btTransform from_t, to_t;
    from_t.setIdentity();
    from_t.setOrigin(cb.m_rayFromWorld);
    to_t.setIdentity();
    to_t.setOrigin(cb.m_rayToWorld);
    btCollisionWorld::rayTestSingle(from_t, to_t, &o, o.getCollisionShape(), o.getWorldTransform(),
                                    cb);
  }

  // A ray through the whole world: the broadphase finds what its box meets.
  void cast_ray(const btVector3& from, const btVector3& to, RayHit& cb) {
    struct Visit : btBroadphaseRayCallback {
      RayHit* cb;
      bool process(const btBroadphaseProxy* proxy) override {
        if (cb->m_closestHitFraction == btScalar(0)) return false;
        if (!cast_may_hit(proxy, cb->mask)) return true;
        cast_one(*static_cast<btCollisionObject*>(proxy->m_clientObject), *cb);
        return true;
      }
    } visit;
    visit.cb = &cb;
    btVector3 dir = to - from;
    dir.normalize();
    for (int a = 0; a < 3; ++a) {
      visit.m_rayDirectionInverse[a] = dir[a] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[a];
      visit.m_signs[a] = visit.m_rayDirectionInverse[a] < 0;
    }
    // A little past the end: the broadphase's test is open at the far end,
    // and a still box's bounds are exactly its faces, so a segment that ends
    // on a face would not reach it.
    const btScalar length = dir.dot(to - from);
    visit.m_lambda_max = length + btScalar(1e-4) + length * btScalar(1e-6);
    broadphase.rayTest(from, to, visit);
  }

  struct SphereHit : btCollisionWorld::ClosestConvexResultCallback {
    using ClosestConvexResultCallback::ClosestConvexResultCallback;
    int child = -1;
    std::uint32_t mask = ~0u;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return cast_may_hit(proxy, mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normal_in_world) override {
      const btScalar f = ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
      if (r.m_hitFraction <= m_closestHitFraction)
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      return f;
    }
  };
};

// ------------------------------------------------------------- the service

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::fixed_step(Engine&, float dt) {
  impl_->step(dt);
}

Vec3 PhysicsWorld::gravity() const {
  return to_vec(impl_->world.getGravity());
}

void PhysicsWorld::set_gravity(const Vec3& g) {
  impl_->world.setGravity(to_bt(g));
  for (PhysicsProxy* p : impl_->proxies)
    if (p->kind == PhysicsProxy::Kind::Body && p->body->use_gravity()) {
      p->rigid()->setGravity(to_bt(g));
      p->rigid()->activate(true);
    }
}

void PhysicsWorld::set_layers_collide(int a, int b, bool on) {
  assert(a >= 0 && a < 32 && b >= 0 && b < 32);
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  auto set = [&](int x, int y) {
    if (on)
      impl_->collide[x] |= 1u << y;
    else
      impl_->collide[x] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
  // Pairs already made under the old rule are dropped and made again.
  for (PhysicsProxy* p : impl_->proxies) impl_->world.refreshBroadphaseProxy(p->object.get());
}

bool PhysicsWorld::layers_collide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->collide[a] >> b) & 1u;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                           RaycastHit* hit, std::uint32_t layer_mask) {
  impl_->settle();
  const float len = glm::length(direction);
  if (!(len > 0) || !(max_distance > 0) || !std::isfinite(len)) return false;
  // Bullet casts segments; an endless ray is a very long one.
  const float reach = std::min(max_distance, 1.0e5f);
  const btVector3 from = to_bt(origin);
  const btVector3 to = to_bt(origin + direction / len * reach);
  Impl::RayHit cb(from, to);
  cb.mask = layer_mask;
  impl_->cast_ray(from, to, cb);
  if (!cb.hasHit()) return false;
  Impl::fill_hit(hit, *proxy_of(cb.m_collisionObject), cb.child, cb.m_hitPointWorld,
                 cb.m_hitNormalWorld, float(cb.m_closestHitFraction) * reach);
  return true;
}

bool PhysicsWorld::linecast(const Vec3& from, const Vec3& to, RaycastHit* hit,
                            std::uint32_t layer_mask) {
  const Vec3 d = to - from;
  return raycast(from, d, glm::length(d), hit, layer_mask);
}

namespace {
// Whether the segment passes through the box (grown by the slack, which also
// covers the rounding here): a segment that only grazes the box's corner
// region meets the box's box but cannot hit what is inside it.
bool segment_meets(const PhysicsWorld::Segment& s, const btScalar* lo, const btScalar* hi) {
  float t0 = 0, t1 = 1;
  for (int a = 0; a < 3; ++a) {
    const float from = s.from[a];
    const float d = s.to[a] - from;
    if (d == 0) {
      if (from < lo[a] || from > hi[a]) return false;
      continue;
    }
    float t_in = (lo[a] - from) / d, t_out = (hi[a] - from) / d;
    if (t_in > t_out) std::swap(t_in, t_out);
    t0 = std::max(t0, t_in);
    t1 = std::min(t1, t_out);
    if (t0 > t1) return false;
  }
  return true;
}
}  // namespace

void PhysicsWorld::linecasts(std::span<const Segment> segments, std::span<RaycastHit> hits,
                             std::span<std::uint8_t> found, std::uint32_t layer_mask) {
  assert(hits.size() >= segments.size() && found.size() >= segments.size());
  impl_->settle();
  Impl::SweepScratch& k = impl_->sweeps;
  // Boxes first, straight from the end points: the exact segment (as
  // linecast makes it, through a square root and a division) is worked out
  // only for the few segments that come near something. The two differ by
  // rounding, which a pad on the slack (some ulps of the farthest corner)
  // covers. The
  // test for a segment long enough to cast is linecast's: its squared length
  // is above 0 and finite exactly when its length is.
  k.rays.resize(segments.size());
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  bool any = false;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    found[i] = 0;
    Impl::SweepScratch::Ray& r = k.rays[i];
    const Vec3& a = segments[i].from;
    const Vec3& b = segments[i].to;
    const Vec3 d = b - a;
    const float len2 = glm::dot(d, d);
    r.live = len2 > 0 && std::isfinite(len2);
    if (!r.live) continue;
    const Vec3 mn = glm::min(a, b), mx = glm::max(a, b);
    r.lo = btVector3(mn.x, mn.y, mn.z);
    r.hi = btVector3(mx.x, mx.y, mx.z);
    lo.setMin(r.lo);
    hi.setMax(r.hi);
    any = true;
  }
  if (!any) return;
  btVector3 corner = lo.absolute();
  corner.setMax(hi.absolute());

  // Everything that may be hit anywhere along the segments.
  struct Collect : btBroadphaseAabbCallback {
    std::vector<const btBroadphaseProxy*>* out;
    std::uint32_t mask;
    bool process(const btBroadphaseProxy* proxy) override {
      if (Impl::cast_may_hit(proxy, mask)) out->push_back(proxy);
      return true;
    }
  } collect;
  k.candidates.clear();
  collect.out = &k.candidates;
  collect.mask = layer_mask;
  impl_->broadphase.aabbTest(lo, hi, collect);
  if (k.candidates.empty()) return;
  k.stamp.assign(k.candidates.size(), 0);
  // A little slack on the boxes, so a hit on a box's very face is not lost
  // to rounding. The candidates' boxes, grown by it, are kept side by side.
  const btScalar slack = btScalar(1e-4) + btScalar(2e-6) * corner[corner.maxAxis()];
  k.boxes.resize(k.candidates.size());
  for (std::size_t ci = 0; ci < k.candidates.size(); ++ci) {
    const btBroadphaseProxy* p = k.candidates[ci];
    Impl::SweepScratch::Box& b = k.boxes[ci];
    for (int a = 0; a < 3; ++a) {
      b.lo[a] = p->m_aabbMin[a] - slack;
      b.hi[a] = p->m_aabbMax[a] + slack;
    }
  }

  // A grid over the part of the segments' box where candidates lie lists
  // the candidates that overlap each cell; a short segment then looks at
  // one or two cells. Segments that flew far from everything (a particle
  // that left the room) stretch nothing and are dropped at once.
  btVector3 near_lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), near_hi = -near_lo;
  for (const btBroadphaseProxy* p : k.candidates) {
    near_lo.setMin(p->m_aabbMin);
    near_hi.setMax(p->m_aabbMax);
  }
  // Along an axis where the segments spread over most of the candidates
  // (particles filling a room), the grid spans the candidates alone, so that
  // it stays the same from step to step and is kept (below).
  for (int a = 0; a < 3; ++a) {
    if (hi[a] - lo[a] >= btScalar(0.5) * (near_hi[a] - near_lo[a])) {
      lo[a] = near_lo[a];
      hi[a] = near_hi[a];
    } else {
      lo[a] = std::max(lo[a], near_lo[a]);
      hi[a] = std::min(hi[a], near_hi[a]);
    }
  }
  constexpr int kCells = 12;
  const btVector3 extent = hi - lo;
  btVector3 inv;
  for (int a = 0; a < 3; ++a)
    inv[a] = extent[a] > btScalar(1e-6) ? btScalar(kCells) / extent[a] : btScalar(0);
  auto cell_range = [&](const btVector3& mn, const btVector3& mx, int* c0, int* c1) {
    for (int a = 0; a < 3; ++a) {
      // Clamped while still a float, so that a huge box cannot overflow.
      const btScalar last = btScalar(kCells - 1);
      c0[a] = static_cast<int>(std::clamp((mn[a] - lo[a]) * inv[a], btScalar(0), last));
      c1[a] = static_cast<int>(std::clamp((mx[a] - lo[a]) * inv[a], btScalar(0), last));
    }
  };
  auto cell_index = [](int x, int y, int z) { return (x * kCells + y) * kCells + z; };
  // The last call's grid serves again when it covered the same box and the
  // same candidates with the same bounds.
  bool same_grid = k.grid_kept && k.grid_lo == lo && k.grid_hi == hi &&
                   k.grid_candidates.size() == k.candidates.size();
  for (std::size_t ci = 0; same_grid && ci < k.candidates.size(); ++ci) {
    const btBroadphaseProxy* p = k.candidates[ci];
    const Impl::SweepScratch::Bounds& was = k.grid_bounds[ci];
    same_grid = k.grid_candidates[ci] == p && was.lo == p->m_aabbMin && was.hi == p->m_aabbMax;
  }
  if (!same_grid) {
    k.grid_kept = true;
    k.grid_lo = lo;
    k.grid_hi = hi;
    k.grid_candidates.assign(k.candidates.begin(), k.candidates.end());
    k.grid_bounds.resize(k.candidates.size());
    for (std::size_t ci = 0; ci < k.candidates.size(); ++ci)
      k.grid_bounds[ci] = {k.candidates[ci]->m_aabbMin, k.candidates[ci]->m_aabbMax};
    k.cell_start.assign(kCells * kCells * kCells + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        // Counts (each cell's in the entry after it) to starts.
        for (std::size_t c = 1; c < k.cell_start.size(); ++c)
          k.cell_start[c] += k.cell_start[c - 1];
        k.cell_items.resize(k.cell_start.back());
      }
      for (std::size_t ci = 0; ci < k.candidates.size(); ++ci) {
        int c0[3], c1[3];
        cell_range(k.candidates[ci]->m_aabbMin, k.candidates[ci]->m_aabbMax, c0, c1);
        for (int x = c0[0]; x <= c1[0]; ++x)
          for (int y = c0[1]; y <= c1[1]; ++y)
            for (int z = c0[2]; z <= c1[2]; ++z) {
              const int cell = cell_index(x, y, z);
              if (pass == 0)
                ++k.cell_start[cell + 1];
              else
                k.cell_items[k.cell_start[cell]++] = static_cast<std::uint32_t>(ci);
            }
      }
    }
    // The fill pass moved each start to the next cell's start; shift back.
    for (int cell = kCells * kCells * kCells; cell > 0; --cell)
      k.cell_start[cell] = k.cell_start[cell - 1];
    k.cell_start[0] = 0;
  }
  for (std::size_t i = 0; i < k.rays.size(); ++i) {
    const Impl::SweepScratch::Ray& r = k.rays[i];
    if (!r.live) continue;
    if (r.lo.x() > hi.x() + slack || r.hi.x() < lo.x() - slack || r.lo.y() > hi.y() + slack ||
        r.hi.y() < lo.y() - slack || r.lo.z() > hi.z() + slack || r.hi.z() < lo.z() - slack)
      continue;
    // The candidates whose boxes the segment's box meets; most segments of
    // a particle system meet none and cost no cast at all.
    k.near.clear();
    int c0[3], c1[3];
    cell_range(r.lo, r.hi, c0, c1);
    const auto mark = static_cast<std::uint32_t>(i + 1);
    // A segment within one cell (most are) meets each candidate there once.
    const bool one_cell = c0[0] == c1[0] && c0[1] == c1[1] && c0[2] == c1[2];
    for (int x = c0[0]; x <= c1[0]; ++x)
      for (int y = c0[1]; y <= c1[1]; ++y)
        for (int z = c0[2]; z <= c1[2]; ++z) {
          const int cell = cell_index(x, y, z);
          for (std::uint32_t j = k.cell_start[cell]; j < k.cell_start[cell + 1]; ++j) {
            const std::uint32_t ci = k.cell_items[j];
            if (!one_cell) {
              if (k.stamp[ci] == mark) continue;
              k.stamp[ci] = mark;
            }
            const Impl::SweepScratch::Box& b = k.boxes[ci];
            if (r.lo.x() > b.hi[0] || r.hi.x() < b.lo[0] || r.lo.y() > b.hi[1] ||
                r.hi.y() < b.lo[1] || r.lo.z() > b.hi[2] || r.hi.z() < b.lo[2])
              continue;
            if (!segment_meets(segments[i], b.lo, b.hi)) continue;
            k.near.push_back(k.candidates[ci]);
          }
        }
    if (k.near.empty()) continue;
    // The segment exactly as linecast and raycast make it.
    const Vec3 d = segments[i].to - segments[i].from;
    const float len = glm::length(d);
    if (!(len > 0) || !std::isfinite(len)) continue;
    const float reach = std::min(len, 1.0e5f);
    const btVector3 from = to_bt(segments[i].from);
    const btVector3 to = to_bt(segments[i].from + d / len * reach);
    Impl::RayHit cb(from, to);
    cb.mask = layer_mask;
    for (const btBroadphaseProxy* p : k.near) {
      if (cb.m_closestHitFraction == btScalar(0)) break;
      Impl::cast_one(*static_cast<btCollisionObject*>(p->m_clientObject), cb);
    }
    if (!cb.hasHit()) continue;
    Impl::fill_hit(&hits[i], *proxy_of(cb.m_collisionObject), cb.child, cb.m_hitPointWorld,
                   cb.m_hitNormalWorld, float(cb.m_closestHitFraction) * reach);
    found[i] = 1;
  }
}

void PhysicsWorld::reserve_linecasts(std::size_t segments) {
  impl_->sweeps.rays.reserve(segments);
}

bool PhysicsWorld::sphere_cast(const Vec3& origin, float radius, const Vec3& direction,
                               float max_distance, RaycastHit* hit, std::uint32_t layer_mask) {
  const float len = glm::length(direction);
  impl_->settle();
  if (!(len > 0) || !(max_distance > 0) || !(radius > 0) || !std::isfinite(len)) return false;
  const float reach = std::min(max_distance, 1.0e5f);
  btTransform a, b;
  a.setIdentity();
  b.setIdentity();
  a.setOrigin(to_bt(origin));
  b.setOrigin(to_bt(origin + direction / len * reach));
  btSphereShape sphere(radius);
  Impl::SphereHit cb(a.getOrigin(), b.getOrigin());
  cb.mask = layer_mask;
  impl_->world.convexSweepTest(&sphere, a, b, cb);
  if (!cb.hasHit()) return false;
  Impl::fill_hit(hit, *proxy_of(cb.m_hitCollisionObject), cb.child, cb.m_hitPointWorld,
                 cb.m_hitNormalWorld, float(cb.m_closestHitFraction) * reach);
  return true;
}

void PhysicsWorld::sync_transforms() {
  impl_->settle();
  impl_->sync_in(false);
}

void PhysicsWorld::add_action(PhysicsAction& action) {
  auto& list = impl_->actions.actions;
  if (std::find(list.begin(), list.end(), &action) == list.end()) list.push_back(&action);
}

void PhysicsWorld::remove_action(PhysicsAction& action) {
  auto& list = impl_->actions.actions;
  list.erase(std::remove(list.begin(), list.end(), &action), list.end());
}

btDiscreteDynamicsWorld& PhysicsAccess::bullet_world(PhysicsWorld& world) {
  return world.impl_->world;
}

btRigidBody* PhysicsAccess::bullet_body(const RigidBody& body) {
  if (!body.proxy_ && body.world_) body.world_->settle();
  return body.proxy_ ? body.proxy_->rigid() : nullptr;
}

bool PhysicsWorld::touching(const GameObject& a, const GameObject& b) const {
  const std::vector<std::uint64_t>& pairs = impl_->previous;
  if (pairs.empty()) return false;
  const std::vector<Collider*> mine = a.get_components_in_children<Collider>(true);
  const std::vector<Collider*> theirs = b.get_components_in_children<Collider>(true);
  for (const Collider* x : mine)
    for (const Collider* y : theirs)
      if (x != y && std::binary_search(pairs.begin(), pairs.end(), pair_key(*x, *y))) return true;
  return false;
}

int PhysicsWorld::body_count() const {
  impl_->settle();
  return impl_->body_count;
}
int PhysicsWorld::collider_object_count() const {
  impl_->settle();
  return static_cast<int>(impl_->proxies.size());
}
int PhysicsWorld::parked_count() const {
  impl_->settle();
  return static_cast<int>(impl_->spares.size());
}

void PhysicsWorld::settle() {
  impl_->settle();
}

void PhysicsWorld::refresh(GameObject& object) {
  impl_->refresh(object, true);
  if (RigidBody* rb = object.get_component<RigidBody>()) {
    (void)rb;
    impl_->refresh_children(object);
  }
}

void PhysicsWorld::collider_gone(Collider& collider) {
  impl_->forget_pairs_of(collider);
  if (collider.proxy_) impl_->refresh(*collider.proxy_->owner, true);
  collider.proxy_ = nullptr;
  collider.world_ = nullptr;
}

void PhysicsWorld::body_gone(RigidBody& body) {
  if (!body.proxy_) return;
  GameObject& o = body.game_object();
  impl_->refresh(o, true);
  impl_->refresh_children(o);
}

void PhysicsWorld::body_settings_changed(RigidBody& body) {
  if (body.proxy_) impl_->apply_settings(*body.proxy_, body);
}

}  // namespace engine
