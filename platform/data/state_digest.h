#pragma once
// A fingerprint of everything a replay must reproduce: the scene's name, the
// game and real clocks, every live object in scene order (its path, active
// flag, local pose and scale) with every component's enabled flag, fields and
// run-time state as the registry writes them (a body's velocities are what
// physics holds), and the stored progress. Two runs that fed the same build
// the same inputs end with the same digest; any difference in any of these
// values changes it.

#include <cstdint>
#include <string>

#include "platform/data/json.h"

namespace engine {

class Engine;

// The state itself, as one JSON value (for telling what differs).
Json state_snapshot(Engine& engine);
// A 64-bit hash (FNV-1a) of the same values, as 16 hex digits, made as the
// walk goes without building the snapshot.
std::string state_digest(Engine& engine);

}  // namespace engine
