#include "platform/physics/exact_ray.h"

#include <cmath>

namespace engine {

namespace {

ExactRay ray_box(const btBoxShape& box, const btTransform& pose, const btVector3& from,
                 const btVector3& to, btScalar* fraction, btVector3* normal) {
  // The collider's box is its half extents with the margin: Bullet keeps the
  // margin inside the size it was given.
  const btVector3 half = box.getHalfExtentsWithMargin();
  const btVector3 a = pose.invXform(from), b = pose.invXform(to);
  btScalar t0 = 0, t1 = 1;
  int entry_axis = -1;
  btScalar entry_side = 0;
  bool inside = true;
  for (int axis = 0; axis < 3; ++axis) {
    const btScalar start = a[axis], d = b[axis] - start, h = half[axis];
    if (!(start > -h && start < h)) inside = false;
    if (d == 0) {
      // Sliding along a face's plane only grazes it: not a hit.
      if (start <= -h || start >= h) return ExactRay::Miss;
      continue;
    }
    // The near face along this axis is the one the segment comes from.
    const btScalar near_face = d > 0 ? -h : h;
    const btScalar t_in = (near_face - start) / d, t_out = (-near_face - start) / d;
    if (t_in > t0) {
      t0 = t_in;
      entry_axis = axis;
      entry_side = d > 0 ? -1 : 1;
    }
    if (t_out < t1) t1 = t_out;
    if (t0 > t1) return ExactRay::Miss;
  }
  if (inside || entry_axis < 0) {
    // Starts inside, or on a face along every axis it moves on: a segment
    // lying in a face's plane from a point on its edge. Only the latter
    // touches at 0, and only from outside; neither is a way in.
    if (inside) return ExactRay::Miss;
    for (int axis = 0; axis < 3; ++axis) {
      const btScalar d = b[axis] - a[axis];
      if (d != 0 && (a[axis] == -half[axis] ? d > 0 : a[axis] == half[axis] && d < 0)) {
        entry_axis = axis;
        entry_side = d > 0 ? -1 : 1;
        break;
      }
    }
    if (entry_axis < 0) return ExactRay::Miss;
  }
  btVector3 n(0, 0, 0);
  n[entry_axis] = entry_side;
  *fraction = t0;
  *normal = pose.getBasis() * n;
  return ExactRay::Hit;
}

ExactRay ray_ball(const btSphereShape& ball, const btTransform& pose, const btVector3& from,
                  const btVector3& to, btScalar* fraction, btVector3* normal) {
  const btScalar r = ball.getRadius();
  const btVector3 m = from - pose.getOrigin(), d = to - from;
  const btScalar c = m.length2() - r * r;
  if (c < 0) return ExactRay::Miss;  // starts inside
  const btScalar b = m.dot(d);
  if (b >= 0) return ExactRay::Miss;  // on or outside, heading away
  const btScalar a = d.length2();
  const btScalar disc = b * b - a * c;
  if (disc < 0) return ExactRay::Miss;
  // The nearer root in the form that loses nothing when the segment starts
  // close to the surface (c small): t = c / (-b + sqrt(disc)).
  const btScalar t = c / (-b + std::sqrt(disc));
  if (!(t <= 1)) return ExactRay::Miss;
  const btVector3 at = m + d * t;
  const btScalar len = at.length();
  *fraction = t;
  *normal = len > 0 ? at / len : -d.normalized();
  return ExactRay::Hit;
}

}  // namespace

ExactRay exact_ray(const btCollisionObject& object, const btVector3& from, const btVector3& to,
                   btScalar* fraction, btVector3* normal) {
  const btCollisionShape* shape = object.getCollisionShape();
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      return ray_box(*static_cast<const btBoxShape*>(shape), object.getWorldTransform(), from, to,
                     fraction, normal);
    case SPHERE_SHAPE_PROXYTYPE:
      return ray_ball(*static_cast<const btSphereShape*>(shape), object.getWorldTransform(), from,
                      to, fraction, normal);
    default:
      return ExactRay::NotExact;
  }
}

}  // namespace engine
