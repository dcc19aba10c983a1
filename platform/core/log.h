#pragma once
// The console log. Lines are plain text (UTF-8, some are Chinese). One global
// switch turns the console off for the rest of the run (the ad facade does
// so when it starts); tests install a capture to read the lines back.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  static void info(std::string_view line) { write(LogLevel::Info, line); }
  static void warning(std::string_view line) { write(LogLevel::Warning, line); }
  static void error(std::string_view line) { write(LogLevel::Error, line); }
  static void write(LogLevel level, std::string_view line);

  // Off means no info or warning line is printed from now on. Errors (bad
  // data, a failed load) still are. Every line is still written: kept in
  // recent() and seen by captures, so tools and tests read what the game
  // logged whether or not the console showed it.
  static void set_enabled(bool enabled);
  static bool enabled();

  // Lines are also kept in memory (most recent first dropped when over the
  // limit) so that tools and tests can read what was logged.
  static const std::vector<std::string>& recent();
  // Beside each line of recent(): true when the console did not show it
  // (an info or warning line written while the switch was off).
  static const std::vector<bool>& recent_hidden();
  static void clear_recent();
  // When false, lines are kept but not printed (tests keep their output clean).
  static void set_echo(bool echo);
};

// Collects the log lines written while it lives, whatever the echo setting.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view text) const;

 private:
  friend class Log;
  std::vector<std::string> lines_;
  LogCapture* previous_;
};

}  // namespace engine
