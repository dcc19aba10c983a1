#pragma once
// A real X display for window tests. When the tests run without one (CI, a
// terminal over ssh), the first call starts a private Xvfb server (Mesa then
// draws with its llvmpipe software renderer) and points DISPLAY at it; the
// server is stopped when the test program exits. It also switches SDL's
// video driver from the dummy one the other tests use to x11, for this
// process only.
//
//   std::string why;
//   if (!engine::testing::ensure_x_display(&why)) GTEST_SKIP() << why;

#include <string>

namespace engine::testing {

bool ensure_x_display(std::string* why);

}  // namespace engine::testing
