#pragma once
// An operation bound to a widget event in a scene file, run by name through
// the registry when the event happens:
//
//   "onClick": [ { "target": "Manager", "component": "UIManager1",
//                  "operation": "SelectLevel", "argument": 3 } ]
//
// "component" is optional (without it the first component of the target that
// has the operation runs it); "argument" is optional (a slider passes its new
// value to an operation bound without one). The load checks that the target
// exists, that it has the component and the operation, and that the argument
// fits, so a misspelt binding fails the scene load instead of a click.

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/registry_types.h"
#include "platform/data/field_codec.h"

namespace engine {

struct BoundCall {
  Ref<GameObject> target;
  std::string target_path;  // as written; used again if the target was replaced
  std::string component;    // registered class name, or empty
  std::string operation;
  Arg argument;  // none: the event's own value, if it has one

  // Runs the operation with `argument`, or with `event_value` when the binding
  // has none. A target that is gone is looked up again by its path (an object
  // of the same path that outlived a scene load); when there is none, or the
  // call fails, a warning is logged and nothing else happens.
  void run(const Arg& event_value = {}) const;
};

void run_all(const std::vector<BoundCall>& calls, const Arg& event_value = {});

template <>
struct FieldCodec<BoundCall> {
  static const char* kind() { return "bound operation"; }
  static void read(JsonView j, BoundCall& v, LoadContext& ctx);
  static Json write(const BoundCall& v, SaveContext& ctx);
};

}  // namespace engine
