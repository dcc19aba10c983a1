#pragma once
// The calls into the host application's activity that ask it for an
// advertisement: one static operation per host method. Each writes its log
// line first, then calls the activity's method of that name (no argument, or
// one string) and ignores every failure, so a caller never learns whether a
// host exists, has the method, or failed inside it. Off the phone a call is
// only its log line (the desktop host records it as well).

#include <optional>
#include <string>

class AdvertisingSystem {
 public:
  static void ADShowKaiPing();
  static void ADShowBanner();
  static void ADShowReward(const std::string& award);
  static void ADShowNative();
  static void ADShowNative_IntervalTime();
  static void ADShowNative_IntervalNumber();
  static void ADShowChaPing();
  static void ADShowQuit();  // writes no log line
  static void ADShowMoreExciting();
  static void ADShowMobileType();
  static void YinSiZhengCe();

  // One call of the family: `log_line` (none when empty), then the host's
  // `method` with `argument` when there is one. The ad facade's banner and
  // native-ad buttons call the host this way too.
  static void CallActivity(const std::string& log_line, const char* method,
                           const std::optional<std::string>& argument = std::nullopt);
};
