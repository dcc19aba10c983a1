#include "platform/render/mesh_renderer.h"

namespace engine {
ENGINE_REGISTER_COMPONENT(MeshRenderer);
}  // namespace engine
