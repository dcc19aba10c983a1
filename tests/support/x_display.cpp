#include "tests/support/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace engine::testing {
namespace {

struct Server {
  pid_t pid = -1;
  ~Server() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

Server g_server;

// A loaded server may refuse a connection now and then: a few tries.
bool sdl_video_works(std::string* why) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) SDL_Delay(200);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return true;
    }
    if (why) *why = SDL_GetError();
  }
  return false;
}

// Starts Xvfb on a free display number (it picks one and writes it to a
// pipe); returns the display name or empty.
std::string start_xvfb(std::string* why) {
  int fds[2];
  if (pipe(fds) != 0) return *why = "no pipe for Xvfb", "";
  const pid_t pid = fork();
  if (pid < 0) return *why = "cannot fork for Xvfb", "";
  if (pid == 0) {
    // The server goes with the test program, even one that crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2400x1080x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  g_server.pid = pid;
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Xvfb writes the number once it accepts connections.
  while (poll(&p, 1, 15000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    *why = "Xvfb did not start (install it with scripts/setup.sh)";
    return "";
  }
  return ":" + number;
}

}  // namespace

namespace {
bool g_display_used = false;  // this process opened (or tried) a real display
}  // namespace

bool ensure_x_display(std::string* why) {
  g_display_used = true;
  static bool tried = false;
  static bool ok = false;
  static std::string reason;
  if (!tried) {
    tried = true;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const char* display = std::getenv("DISPLAY");
    ok = display && *display && sdl_video_works(&reason);
    if (!ok) {
      const std::string name = start_xvfb(&reason);
      if (!name.empty()) {
        setenv("DISPLAY", name.c_str(), 1);
        ok = sdl_video_works(&reason);
        if (!ok) reason = "Xvfb started on " + name + " but SDL cannot use it: " + reason;
      }
    }
    if (!ok) reason = "no X display for the window tests: " + reason;
  }
  if (why) *why = reason;
  return ok;
}

}  // namespace engine::testing

#if defined(__SANITIZE_ADDRESS__)
// The leak checker stops every thread at exit to scan them; the software GL
// driver leaves worker threads behind that its tracer cannot stop safely, and
// it then crashes after the tests have passed. A process that used a real
// display skips that one check; every other test process keeps it.
extern "C" int __lsan_is_turned_off() {
  return engine::testing::g_display_used ? 1 : 0;
}
#endif
