#include "platform/physics/wheel_vehicle.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cassert>

#include "platform/core/engine.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/rigid_body.h"

namespace engine {

namespace {

// Bullet's own caster only takes rigid bodies as ground and stops at the
// first trigger in the way; ours takes any solid collider the vehicle may
// touch and sees through triggers and the vehicle's own parts.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  const RigidBody* self = nullptr;
  const PhysicsWorld* world = nullptr;
  int layer = 0;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const PhysicsProxy* p =
        PhysicsAccess::proxy_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!p || p->trigger || (self && p->body == self)) return false;
    return world->layers_collide(layer, p->owner->layer());
  }
};

}  // namespace

struct WheelVehicle::Bullet {
  struct Caster : btVehicleRaycaster {
    Bullet* owner = nullptr;
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
      WheelRay ray(from, to);
      // The default ray against a box is approximate, by centimetres on a
      // level's wide ground, which the springs would feel as a rough road.
      ray.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
      ray.self = owner->body;
      ray.world = owner->world;
      ray.layer = owner->layer;
      PhysicsAccess::bullet_world(*owner->world).rayTest(from, to, ray);
      if (!ray.hasHit()) return nullptr;
      result.m_hitPointInWorld = ray.m_hitPointWorld;
      result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
      result.m_distFraction = ray.m_closestHitFraction;
      return const_cast<btCollisionObject*>(ray.m_collisionObject);
    }
  };

  Caster caster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  btRigidBody* chassis = nullptr;
  const RigidBody* body = nullptr;
  PhysicsWorld* world = nullptr;
  int layer = 0;

  Bullet() { caster.owner = this; }
};

WheelVehicle::WheelVehicle() : bt_(std::make_unique<Bullet>()) {}

WheelVehicle::~WheelVehicle() {
  detach();
}

void WheelVehicle::attach(RigidBody& body, const std::vector<WheelSettings>& wheels) {
  detach();
  world_ = &body.engine().service<PhysicsWorld>();
  body_ = Ref<RigidBody>(body);
  wheels_ = wheels;
  const std::size_t n = wheels_.size();
  states_.assign(n, WheelState{});
  steering_.assign(n, 0);
  engine_.assign(n, 0);
  brake_.assign(n, 0);
  bt_->world = world_;
  stepped_ = false;
  world_->add_action(*this);
}

void WheelVehicle::detach() {
  if (world_) world_->remove_action(*this);
  world_ = nullptr;
  body_ = nullptr;
  bt_->vehicle.reset();
  bt_->chassis = nullptr;
  bt_->body = nullptr;
  bt_->world = nullptr;
}

bool WheelVehicle::attached() const {
  return world_ != nullptr;
}

void WheelVehicle::world_gone() {
  world_ = nullptr;
  bt_->vehicle.reset();
  bt_->chassis = nullptr;
  bt_->world = nullptr;
}

void WheelVehicle::set_steering(int wheel, float radians) {
  if (wheel >= 0 && wheel < wheel_count()) steering_[wheel] = radians;
}
void WheelVehicle::set_engine_force(int wheel, float newtons) {
  if (wheel >= 0 && wheel < wheel_count()) engine_[wheel] = newtons;
}
void WheelVehicle::set_brake(int wheel, float newtons) {
  if (wheel >= 0 && wheel < wheel_count()) brake_[wheel] = std::max(newtons, 0.0f);
}

int WheelVehicle::grounded_wheels() const {
  return static_cast<int>(std::count_if(states_.begin(), states_.end(),
                                        [](const WheelState& w) { return w.grounded; }));
}

// Makes Bullet's vehicle for the body's current Bullet body (the world makes
// a new one whenever the body's colliders or presence change).
void WheelVehicle::rebuild() {
  btRigidBody* chassis = bt_->chassis;
  const float mass = chassis->getInvMass() > 0 ? float(1 / chassis->getInvMass()) : 1.0f;
  btRaycastVehicle::btVehicleTuning tuning;
  bt_->vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, &bt_->caster);
  btRaycastVehicle& v = *bt_->vehicle;
  v.setCoordinateSystem(0, 1, 2);
  for (const WheelSettings& w : wheels_) {
    tuning.m_suspensionStiffness = btScalar(std::max(w.stiffness, 0.0f));
    tuning.m_suspensionCompression = btScalar(std::max(w.damping_compression, 0.0f));
    tuning.m_suspensionDamping = btScalar(std::max(w.damping_relaxation, 0.0f));
    tuning.m_maxSuspensionTravelCm = btScalar(std::max(w.travel, 0.0f) * 100);
    tuning.m_frictionSlip = btScalar(std::max(w.friction, 0.0f));
    // Springs hold up to ten times the car's weight on one wheel: enough for
    // any landing, bounded so that a glitch cannot launch the car.
    tuning.m_maxSuspensionForce = btScalar(mass * 9.81f * 10);
    btWheelInfo& info = v.addWheel(to_bt(w.mount), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                   btScalar(std::max(w.rest_length, 0.0f)),
                                   btScalar(std::max(w.radius, 0.01f)), tuning, w.steered);
    info.m_rollInfluence = btScalar(std::clamp(w.roll_influence, 0.0f, 1.0f));
    // A new wheel has no suspension length until its first ray; it starts at
    // rest, so that its first pose is the mount's and never stale memory.
    info.m_raycastInfo.m_suspensionLength = info.getSuspensionRestLength();
    v.updateWheelTransform(v.getNumWheels() - 1, false);
  }
}

void WheelVehicle::physics_step(float dt) {
  RigidBody* body = body_.get();
  btRigidBody* chassis = body ? PhysicsAccess::bullet_body(*body) : nullptr;
  if (!chassis || chassis->isStaticOrKinematicObject()) return;
  if (chassis != bt_->chassis || !bt_->vehicle) {
    bt_->chassis = chassis;
    bt_->body = body;
    rebuild();
  }
  // Asleep: the body stands where it settled and nothing pushes it.
  if (!chassis->isActive()) return;
  bt_->layer = body->game_object().layer();
  btRaycastVehicle& v = *bt_->vehicle;
  const int n = wheel_count();
  for (int i = 0; i < n; ++i) {
    v.setSteeringValue(btScalar(steering_[i]), i);
    v.applyEngineForce(btScalar(engine_[i]), i);
    // Bullet holds a braked wheel with an impulse per step.
    v.setBrake(btScalar(brake_[i] * dt), i);
  }
  v.updateAction(&PhysicsAccess::bullet_world(*world_), btScalar(dt));

  const btScalar mass = chassis->getInvMass() > 0 ? 1 / chassis->getInvMass() : 1;
  for (int i = 0; i < n; ++i) {
    const btWheelInfo& info = v.getWheelInfo(i);
    WheelState& s = states_[i];
    s.grounded = info.m_raycastInfo.m_isInContact;
    s.contact_point = to_vec(info.m_raycastInfo.m_contactPointWS);
    s.contact_normal = to_vec(info.m_raycastInfo.m_contactNormalWS);
    // Bullet places its wheel before it casts the wheel's ray; the centre is
    // taken from this step's ray instead, where the wheel touches now.
    s.center = to_vec(info.m_raycastInfo.m_hardPointWS + info.m_raycastInfo.m_wheelDirectionWS *
                                                             info.m_raycastInfo.m_suspensionLength);
    const float travel = std::max(wheels_[i].travel, 0.001f);
    const float length =
        s.grounded ? float(info.m_raycastInfo.m_suspensionLength) : wheels_[i].rest_length + travel;
    s.compression = std::clamp((wheels_[i].rest_length + travel - length) / (2 * travel), 0.f, 1.f);
    s.spin = float(info.m_rotation);
    s.skid = float(info.m_skidInfo);
  }
  stepped_ = true;

  if (anti_roll_ > 0) {
    const btVector3 up = chassis->getWorldTransform().getBasis().getColumn(1);
    const btVector3 com = chassis->getCenterOfMassPosition();
    for (int a = 0; a + 1 < n; a += 2) {
      const int b = a + 1;
      const btScalar force =
          btScalar(anti_roll_) * mass * btScalar(states_[a].compression - states_[b].compression);
      const btVector3 impulse = up * force * btScalar(dt);
      if (states_[a].grounded)
        chassis->applyImpulse(impulse, v.getWheelInfo(a).m_raycastInfo.m_hardPointWS - com);
      if (states_[b].grounded)
        chassis->applyImpulse(-impulse, v.getWheelInfo(b).m_raycastInfo.m_hardPointWS - com);
    }
  }
}

}  // namespace engine
