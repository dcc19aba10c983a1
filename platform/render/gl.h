#pragma once
// The OpenGL functions of this build, in one place: desktop GL 3.3 core
// through libepoxy on the desktop, OpenGL ES 3.0 (WebGL 2) in the browser.
// The renderer calls only what both have.

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine {

// The lines every shader starts with: its language version (GLSL 3.30 core,
// or GLSL ES 3.00 with a default float precision, which ES fragment shaders
// must have). The shader bodies are written for both.
inline const char* shader_header(bool es) {
  return es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
}

}  // namespace engine
