#pragma once
// Rays against boxes and balls, worked out exactly. Bullet casts a ray at a
// convex shape by closing in on it step by step, which costs about as much
// as everything else in a particle system's step put together, stops up to
// a millimetre short of the surface, and rounds a box's edges by its
// collision margin. Boxes and balls are most of what a level is built of,
// and a ray meets them in closed form: the box as its collider says, sharp
// corners and all. Every cast (single rays and the particles' batches)
// goes through here, so that one segment gives the same hit either way.
// Only the physics sources include this.

#include <btBulletCollisionCommon.h>

namespace engine {

enum class ExactRay {
  Miss,      // the segment passes by, or starts inside the shape
  Hit,       // *fraction and *normal say where
  NotExact,  // another kind of shape: Bullet casts it
};

// Where the segment from `from` to `to` (world space) first meets the
// object's shape, as a fraction of the segment in [0, 1], with the outward
// normal there (unit, world space). A segment that starts inside a shape
// does not hit it, as a ray fired from within a wall leaves it unseen; one
// that starts on the surface and heads in hits it at 0.
ExactRay exact_ray(const btCollisionObject& object, const btVector3& from, const btVector3& to,
                   btScalar* fraction, btVector3* normal);

}  // namespace engine
