#pragma once
// The long-lived advertising facade. Only its single live instance exists so
// far; its operations (interstitials, rewarded videos, the channel rules and
// the host calls) are not built yet.
//
// Callers ask for an advert by operation name through `Request`, so a call
// works as soon as the facade declares that operation, and until then says
// plainly in the log that nothing was shown.

#include <string_view>

#include "platform/core/component.h"
#include "platform/data/registry.h"

class AdEmpty : public engine::Component {
 public:
  // The live facade; empty until a facade comes alive.
  static inline engine::Ref<AdEmpty> Instance;

  // Runs the operation `op` (no argument) on the live facade. With no live
  // facade nothing happens; an operation the facade lacks is logged as a
  // warning. Returns whether the operation ran.
  static bool Request(std::string_view op);

  static void describe(engine::ClassBuilder<AdEmpty>&) {}
};
