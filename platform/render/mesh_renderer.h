#pragma once
// The look of a drawn object (scene name "MeshRenderer"): its material's
// colour. Gameplay changes it at run time (a destroyed car turns black); the
// renderer reads it after the frame and never writes it.
//
// Scene form: {"type": "MeshRenderer", "color": [r, g, b, a]}, each 0..1,
// white and opaque unless set.

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  Vec4 color{1, 1, 1, 1};  // linear RGBA, 0..1

  static void describe(ClassBuilder<MeshRenderer>& c) { c.field("color", &MeshRenderer::color); }
};

}  // namespace engine
