/*
 * Sends each log line to the console, a ring of recent lines and every live capture. All share one
 * state object made on first use; the switch and the echo flag decide printing, not keeping.
 * Captures form a stack through previous_, so they must be destroyed in reverse order of creation.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace engine {

namespace {
struct LogState {
  bool enabled = true;
  bool echo = true;
  LogLines recent;
  LogHiddenFlags recent_hidden{recent};
  LogCapture* capture = nullptr;
  std::uint64_t errors = 0;
};
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

void LogLines::push(std::string_view line, bool hidden) {
  if (text_.empty()) {
    text_.resize(kLimit);
    hidden_.resize(kLimit);
  }
  std::size_t at;
  if (count_ < kLimit) {
    at = slot(count_++);
  } else {
    // A full ring overwrites its oldest slot: with first_ at 999 the new line takes slot 999 and
    // first_ wraps to 0.
    at = first_;
    first_ = (first_ + 1) % kLimit;
  }
  text_[at].assign(line);
  hidden_[at] = hidden ? 1 : 0;
}

void Log::write(LogLevel level, std::string_view line) {
  LogState& s = state();
  if (s.echo && (s.enabled || level == LogLevel::Error)) {
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
  }
  // The hidden flag follows the switch alone; a line unprinted because echo is off is not marked.
  s.recent.push(line, !s.enabled && level != LogLevel::Error);
  if (level == LogLevel::Error) ++s.errors;
  for (LogCapture* c = s.capture; c; c = c->previous_) c->lines_.emplace_back(line);
}

void Log::set_enabled(bool enabled) {
  state().enabled = enabled;
}
bool Log::enabled() {
  return state().enabled;
}
std::uint64_t Log::error_count() {
  return state().errors;
}
const LogLines& Log::recent() {
  return state().recent;
}
const LogHiddenFlags& Log::recent_hidden() {
  return state().recent_hidden;
}
void Log::clear_recent() {
  state().recent.clear();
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
