#include "platform/core/log.h"

#include <cstdio>

namespace engine {

namespace {
struct LogState {
  bool enabled = true;
  bool echo = true;
  std::vector<std::string> recent;
  std::vector<bool> recent_hidden;  // one per line of `recent`
  LogCapture* capture = nullptr;
};
LogState& state() {
  static LogState s;
  return s;
}
constexpr std::size_t kRecentLimit = 1000;
}  // namespace

void Log::write(LogLevel level, std::string_view line) {
  LogState& s = state();
  if (s.echo && (s.enabled || level == LogLevel::Error)) {
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
  }
  if (s.recent.size() >= kRecentLimit) {
    s.recent.erase(s.recent.begin());
    s.recent_hidden.erase(s.recent_hidden.begin());
  }
  s.recent.emplace_back(line);
  s.recent_hidden.push_back(!s.enabled && level != LogLevel::Error);
  for (LogCapture* c = s.capture; c; c = c->previous_) c->lines_.emplace_back(line);
}

void Log::set_enabled(bool enabled) {
  state().enabled = enabled;
}
bool Log::enabled() {
  return state().enabled;
}
const std::vector<std::string>& Log::recent() {
  return state().recent;
}
const std::vector<bool>& Log::recent_hidden() {
  return state().recent_hidden;
}
void Log::clear_recent() {
  state().recent.clear();
  state().recent_hidden.clear();
}
void Log::set_echo(bool echo) {
  state().echo = echo;
}

LogCapture::LogCapture() : previous_(state().capture) {
  state().capture = this;
}
LogCapture::~LogCapture() {
  state().capture = previous_;
}

bool LogCapture::contains(std::string_view text) const {
  for (const std::string& l : lines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace engine
