#pragma once
// The OpenGL functions of this build, in one place: desktop GL 3.3 core
// through libepoxy on the desktop, OpenGL ES 3.0 (WebGL 2) in the browser.
// The renderer calls only what both have; its shaders start with
// shader_version_header (platform/render/gl_renderer.h).

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
