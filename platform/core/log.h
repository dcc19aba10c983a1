#pragma once
// The console log. Lines are plain text (UTF-8, some are Chinese). One global
// switch turns the console off for the rest of the run (the ad facade does
// so when it starts); tests install a capture to read the lines back.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The lines kept in memory, oldest first: a ring of kLimit slots. A full
// record drops its oldest line for each new one, and once its slots have held
// lines as long as the new ones it allocates nothing more.
class LogLines {
 public:
  static constexpr std::size_t kLimit = 1000;
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // `i` counts from the oldest line kept; below size().
  const std::string& operator[](std::size_t i) const { return text_[slot(i)]; }
  const std::string& front() const { return (*this)[0]; }
  const std::string& back() const { return (*this)[count_ - 1]; }
  // True when the console did not show line `i` (an info or warning line
  // written while the switch was off).
  bool hidden(std::size_t i) const { return hidden_[slot(i)] != 0; }

 private:
  friend class Log;
  std::size_t slot(std::size_t i) const { return (first_ + i) % kLimit; }
  void push(std::string_view line, bool hidden);
  void clear() { first_ = count_ = 0; }
  std::vector<std::string> text_;  // kLimit slots once the first line is in
  std::vector<unsigned char> hidden_;
  std::size_t first_ = 0, count_ = 0;
};

// The hidden flags of LogLines, as a list of its own (line i's flag at i).
class LogHiddenFlags {
 public:
  explicit LogHiddenFlags(const LogLines& lines) : lines_(&lines) {}
  std::size_t size() const { return lines_->size(); }
  bool operator[](std::size_t i) const { return lines_->hidden(i); }

 private:
  const LogLines* lines_;
};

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
  // Error lines written since the start (a tool keeps a recording when it
  // grows).
  static std::uint64_t error_count();

  // Lines are also kept in memory (the oldest dropped when over the limit)
  // so that tools and tests can read what was logged.
  static const LogLines& recent();
  // Beside each line of recent(): true when the console did not show it
  // (an info or warning line written while the switch was off).
  static const LogHiddenFlags& recent_hidden();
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
