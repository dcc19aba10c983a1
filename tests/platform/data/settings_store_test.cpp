#include "platform/data/settings_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_text(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> folder_entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "settings-store-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    Log::set_echo(false);
  }
  void TearDown() override {
    Log::set_echo(true);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path main_file() const { return dir_ / "settings.json"; }
  fs::path backup_file() const { return dir_ / "settings.json.bak"; }
  fs::path aside_file(int n) const { return dir_ / ("settings.json.damaged-" + std::to_string(n)); }

  // settings.json holds A=2, B=-7; settings.json.bak holds A=1.
  void make_two_saves() {
    SettingsStore s(dir_);
    s.set("A", 1);
    ASSERT_TRUE(s.save());
    s.set("A", 2);
    s.set("B", -7);
    ASSERT_TRUE(s.save());
  }

  fs::path dir_;
};

TEST_F(SettingsStoreTest, MissingKeysReadZeroOrTheFallback) {
  SettingsStore s(dir_);
  EXPECT_EQ(s.source(), SettingsStore::Source::Empty);
  EXPECT_EQ(s.get("Cash"), 0);
  EXPECT_EQ(s.get("Cash", 42), 42);
  EXPECT_FALSE(s.has("Cash"));
  EXPECT_FALSE(s.pending());

  s.set("Cash", 0);
  EXPECT_TRUE(s.has("Cash"));
  EXPECT_EQ(s.get("Cash", 42), 0);
  s.remove("Cash");
  EXPECT_FALSE(s.has("Cash"));
  s.set("X", 1);
  s.clear();
  EXPECT_EQ(s.size(), 0u);
}

TEST_F(SettingsStoreTest, ValuesAndCaseSensitiveKeysSurviveSaveAndReopen) {
  const std::map<std::string, std::int32_t> values = {
      {"Cash", INT32_MAX}, {"cash", INT32_MIN}, {"CASH", 0},           {"gunLevel", -1},
      {"healthLevel", 3},  {"LevelLocked9", 1}, {"等级\"\\\n", 12345}, {"", 7},
  };
  {
    SettingsStore s(dir_);
    for (const auto& [k, v] : values) s.set(k, v);
    EXPECT_TRUE(s.pending());
    ASSERT_TRUE(s.save());
    EXPECT_FALSE(s.pending());
  }
  SettingsStore s(dir_);
  EXPECT_EQ(s.source(), SettingsStore::Source::Main);
  EXPECT_EQ(s.size(), values.size());
  for (const auto& [k, v] : values) EXPECT_EQ(s.get(k, 99), v) << k;
  EXPECT_FALSE(s.has("GunLevel"));
}

TEST_F(SettingsStoreTest, KeyThatIsNotUtf8IsDroppedWithAnError) {
  LogCapture log;
  SettingsStore s(dir_);
  s.set(std::string("bad\xff", 4), 1);
  s.set(std::string("\xc0\xaf", 2), 1);  // overlong '/'
  EXPECT_EQ(s.size(), 0u);
  EXPECT_FALSE(s.pending());
  EXPECT_TRUE(log.contains("not valid UTF-8"));
}

// What survives the end of a process that wrote without saving.
TEST_F(SettingsStoreTest, UnsavedWritesAreLostByAKillAndKeptByANormalClose) {
  enum class End { Killed, Destructor, Close };
  for (End end : {End::Killed, End::Destructor, End::Close}) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      {
        SettingsStore s(dir_);
        s.set("Cash", 1);
        if (!s.save()) ::_exit(2);
        s.set("Cash", 2);
        s.set("UnlockLevels", 3);
        if (end == End::Killed) ::raise(SIGKILL);
        if (end == End::Close) {
          s.close();
          ::raise(SIGKILL);  // the saved state must not depend on the destructor
        }
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));

    SettingsStore s(dir_);
    const bool kept = end != End::Killed;
    EXPECT_EQ(s.get("Cash"), kept ? 2 : 1) << static_cast<int>(end);
    EXPECT_EQ(s.get("UnlockLevels"), kept ? 3 : 0) << static_cast<int>(end);
  }
}

TEST_F(SettingsStoreTest, DamagedFileIsKeptAsideAndTheBackupUsed) {
  make_two_saves();
  const std::string good = read_text(main_file());
  std::string edited = good;
  edited.replace(edited.find("\"A\": 2"), 6, "\"A\": 3");
  std::string wrong_type = good;
  wrong_type.replace(wrong_type.find("\"A\": 2"), 6, "\"A\": \"2\"");
  std::string wrong_format = good;
  wrong_format.replace(wrong_format.find("\"format\": 1"), 11, "\"format\": 9");

  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"cut before the last brace", good.substr(0, good.rfind('}'))},
      {"garbage", std::string("\x00\x13\xff\xfe garbage", 13)},
      {"value edited, checksum stale", edited},
      {"value of the wrong type", wrong_type},
      {"unknown format", wrong_format},
      {"out of range", R"({"format":1,"checksum":"00000000","values":{"A":2147483648}})"},
      {"not an object", "[1, 2, 3]"},
  };
  for (const bool with_backup : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (with_backup ? " with backup" : " without backup"));
      fs::remove_all(dir_);
      fs::create_directory(dir_);
      make_two_saves();
      if (!with_backup) fs::remove(backup_file());
      write_text(main_file(), c.bytes);

      LogCapture log;
      {
        SettingsStore s(dir_);
        if (with_backup) {
          EXPECT_EQ(s.source(), SettingsStore::Source::Backup);
          EXPECT_EQ(s.get("A"), 1);
          EXPECT_EQ(s.size(), 1u);
        } else {
          EXPECT_EQ(s.source(), SettingsStore::Source::Empty);
          EXPECT_EQ(s.size(), 0u);
        }
      }
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_NE(log.lines()[0].find(main_file().string()), std::string::npos) << log.lines()[0];
      EXPECT_NE(log.lines()[0].find("damaged"), std::string::npos) << log.lines()[0];
      EXPECT_EQ(read_text(aside_file(1)), c.bytes);
      // Closing the recovered store wrote settings.json back; the next open
      // is clean and still has the damaged copy aside.
      SettingsStore again(dir_);
      EXPECT_EQ(again.source(),
                with_backup ? SettingsStore::Source::Main : SettingsStore::Source::Empty);
      EXPECT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(read_text(aside_file(1)), c.bytes);
    }
  }
}

TEST_F(SettingsStoreTest, EveryDamagedCopyIsKeptAndBadBackupToo) {
  make_two_saves();
  write_text(main_file(), "first");
  write_text(backup_file(), "second");
  LogCapture log;
  {
    SettingsStore s(dir_);
    EXPECT_EQ(s.source(), SettingsStore::Source::Empty);
    s.set("A", 5);
    ASSERT_TRUE(s.save());
  }
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_TRUE(log.contains(backup_file().string()));
  write_text(main_file(), "third");
  { SettingsStore s(dir_); }
  EXPECT_EQ(read_text(aside_file(1)), "first");
  EXPECT_EQ(read_text(dir_ / "settings.json.bak.damaged-1"), "second");
  EXPECT_EQ(read_text(aside_file(2)), "third");
}

TEST_F(SettingsStoreTest, UnreadableSettingsPathIsMovedAside) {
  make_two_saves();
  fs::remove(main_file());
  fs::create_directory(main_file());
  LogCapture log;
  SettingsStore s(dir_);
  EXPECT_EQ(s.get("A"), 1);
  EXPECT_TRUE(fs::is_directory(aside_file(1)));
  EXPECT_TRUE(log.contains("damaged"));
}

// The folder as a kill between the save's two renames leaves it: the new state
// whole in the temp file, the previous one as the backup, no settings.json.
TEST_F(SettingsStoreTest, SaveInterruptedBetweenRenamesOpensThePreviousState) {
  make_two_saves();
  fs::rename(main_file(), dir_ / "settings.json.tmp");
  LogCapture log;
  {
    SettingsStore s(dir_);
    EXPECT_EQ(s.source(), SettingsStore::Source::Backup);
    EXPECT_EQ(s.get("A"), 1);
    EXPECT_FALSE(s.has("B"));
  }
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(folder_entries(dir_), (std::vector<std::string>{"settings.json", "settings.json.bak"}));
}

TEST_F(SettingsStoreTest, FailedSaveReportsAndKeepsWritesPending) {
  const fs::path blocked = dir_ / "a-file";
  write_text(blocked, "x");
  LogCapture log;
  SettingsStore s(blocked / "store");
  s.set("A", 1);
  EXPECT_FALSE(s.save());
  EXPECT_TRUE(s.pending());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("not saved"), std::string::npos) << log.lines()[0];

  SettingsStore memory_only{fs::path()};
  memory_only.set("A", 1);
  EXPECT_FALSE(memory_only.save());
  EXPECT_EQ(memory_only.get("A"), 1);
}

TEST(SettingsStoreFolder, ComesFromTheEnvironment) {
  using Env = std::map<std::string, std::string>;
  const struct {
    Env env;
    const char* expected;
  } cases[] = {
      {{{"MISSION_GAME_DATA_DIR", "/data/x"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/h"}},
       "/data/x"},
      {{{"MISSION_GAME_DATA_DIR", "rel/dir"}}, "rel/dir"},
      {{{"MISSION_GAME_DATA_DIR", ""}, {"XDG_DATA_HOME", "/xdg"}}, "/xdg/mission-game"},
      {{{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/h"}}, "/xdg/mission-game"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "/h/.local/share/mission-game"},
      {{{"XDG_DATA_HOME", "relative/xdg"}, {"HOME", "/h"}}, "/h/.local/share/mission-game"},
      {{{"HOME", "/h"}}, "/h/.local/share/mission-game"},
      {{{"HOME", ""}}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    const auto lookup = [&](std::string_view name) -> std::optional<std::string> {
      const auto it = c.env.find(std::string(name));
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(SettingsStore::default_folder(lookup), fs::path(c.expected)) << c.expected;
  }
}

// A child saves in a tight loop, each save writing every key from one counter;
// it is killed at many points. Every reopen must find one whole save, no older
// than the last one seen, and never nothing once a save had completed.
TEST_F(SettingsStoreTest, KillDuringRepeatedSavesLeavesOneWholeSave) {
  constexpr int kKills = 80;
  constexpr int kKeys = 24;
  const auto key = [](int i) { return "key" + std::to_string(i); };
  const auto value_of = [](int n, int i) { return n * (i + 1) * (i % 2 ? -1 : 1); };

  int last_n = 0;
  bool saved_once = false;
  for (int k = 0; k < kKills; ++k) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      SettingsStore s(dir_);
      int n = s.get("n");
      for (bool told = false;; told = true) {
        ++n;
        s.set("n", n);
        for (int i = 0; i < kKeys; ++i) s.set(key(i), value_of(n, i));
        if (!s.save()) ::_exit(3);
        if (!told && ::write(fds[1], "s", 1) != 1) ::_exit(4);
      }
    }
    ::close(fds[1]);
    // Half the kills wait for a first save so that most land inside later
    // saves; the others also catch the child opening or making its first save.
    char byte;
    if (k % 2 == 1) (void)::read(fds[0], &byte, 1);
    std::this_thread::sleep_for(std::chrono::microseconds((k * 397) % (k % 2 ? 3000 : 8000)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child failed with " << WEXITSTATUS(status);
    if (k % 2 == 1 || ::read(fds[0], &byte, 1) == 1) saved_once = true;
    ::close(fds[0]);

    LogCapture log;
    SettingsStore s(dir_);
    const int n = s.get("n");
    SCOPED_TRACE("kill " + std::to_string(k) + ", n = " + std::to_string(n));
    EXPECT_TRUE(log.lines().empty() || log.lines()[0].find("interrupted") != std::string::npos)
        << log.lines()[0];
    EXPECT_GE(n, last_n);
    if (saved_once) {
      EXPECT_GT(n, 0);
    }
    EXPECT_EQ(s.size(), n == 0 ? 0u : kKeys + 1u);
    for (int i = 0; i < kKeys; ++i) ASSERT_EQ(s.get(key(i)), value_of(n, i)) << key(i);
    last_n = n;
  }
  EXPECT_GT(last_n, 0);
  for (const auto& name : folder_entries(dir_))
    EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
}

TEST_F(SettingsStoreTest, PipesAndDevicesInPlaceOfTheFilesDoNotHang) {
  make_two_saves();
  struct Case {
    const char* what;
    bool main_is_pipe;  // otherwise the backup is
  };
  const Case cases[] = {{"settings.json a pipe", true}, {"backup a pipe", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path odd = c.main_is_pipe ? main_file() : backup_file();
    fs::remove(odd);
    if (!c.main_is_pipe) fs::remove(main_file());  // so that the backup is read
    ASSERT_EQ(::mkfifo(odd.c_str(), 0644), 0);
    LogCapture log;
    {
      SettingsStore s(dir_);
      EXPECT_TRUE(log.contains("is a pipe")) << (log.lines().empty() ? "" : log.lines()[0]);
      s.set("A", 3);
      ASSERT_TRUE(s.save());
    }
    SettingsStore again(dir_);
    EXPECT_EQ(again.get("A"), 3);
  }
  SettingsStore s(fs::path("/dev/zero") / "x");  // a path through a device: nothing to read
  EXPECT_EQ(s.size(), 0u);
}

// Two copies of the game on one folder: the first owns it; the second reads
// the progress as it stands, says so once and never writes, moves or removes
// anything there.
TEST_F(SettingsStoreTest, ASecondProcessOnTheFolderPlaysWithoutSaving) {
  make_two_saves();
  // A temp file as an interrupted save of the owner would leave it.
  write_text(dir_ / "settings.json.tmp-1", "partial");
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SettingsStore owner(dir_);
    char byte = 'r';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
    if (::read(done[0], &byte, 1) != 1) ::_exit(3);
    owner.set("A", 9);
    ::_exit(owner.save() ? 0 : 4);
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  const std::string before = read_text(main_file());
  const auto entries = folder_entries(dir_);
  {
    LogCapture log;
    SettingsStore second(dir_);
    EXPECT_TRUE(second.read_only());
    EXPECT_EQ(second.get("A"), 2);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("in use by another running copy"), std::string::npos);
    second.set("A", 100);
    EXPECT_FALSE(second.save());
    EXPECT_EQ(log.lines().size(), 1u);  // said once
  }
  EXPECT_EQ(read_text(main_file()), before);
  EXPECT_EQ(folder_entries(dir_), entries);
  // The owner goes on saving, and once it has gone a new copy owns the folder.
  ASSERT_EQ(::write(done[1], "d", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  SettingsStore next(dir_);
  EXPECT_FALSE(next.read_only());
  EXPECT_EQ(next.get("A"), 9);
  EXPECT_EQ(folder_entries(dir_), (std::vector<std::string>{"settings.json", "settings.json.bak"}));
}

// What a restart would read, looked at beside the store that owns the
// folder (the runner's "saved" print): the last save, quietly, and nothing on
// disk changes.
TEST_F(SettingsStoreTest, TheOnDiskViewReadsTheLastSaveBesideTheOwner) {
  make_two_saves();
  SettingsStore owner(dir_);
  owner.set("A", 50);  // not saved yet
  const auto entries = folder_entries(dir_);
  LogCapture log;
  const SettingsStore on_disk(dir_, SettingsStore::OnDisk{});
  EXPECT_EQ(on_disk.get("A"), 2);
  EXPECT_EQ(on_disk.get("B"), -7);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(folder_entries(dir_), entries);
  ASSERT_TRUE(owner.save());  // the owner still holds the folder
  EXPECT_EQ(SettingsStore(dir_, SettingsStore::OnDisk{}).get("A"), 50);
}

// A read refuses a file past the limit, so a save must never write one: the
// write that would cross it is refused and the last good file stays.
TEST_F(SettingsStoreTest, WritesPastTheReadLimitAreRefused) {
  // The same rule as at the real 16 MiB, at a size quick to test.
  constexpr std::size_t kLimit = 16 << 10;
  const std::string chunk(1 << 10, 'k');
  LogCapture log;
  int accepted = 0;
  {
    SettingsStore s(dir_, kLimit);
    s.set("Cash", 500);
    for (int i = 0; i < 20; ++i) {
      s.set(std::to_string(i) + chunk, i);
      if (s.has(std::to_string(i) + chunk)) ++accepted;
    }
    EXPECT_GE(accepted, 14);
    EXPECT_LT(accepted, 16);
    EXPECT_TRUE(log.contains("past the limit"));
    s.set(std::string(17 << 10, 'x'), 1);
    EXPECT_EQ(s.size(), accepted + 1u);
    ASSERT_TRUE(s.save());
  }
  EXPECT_LE(fs::file_size(main_file()), kLimit);
  SettingsStore again(dir_, kLimit);
  EXPECT_EQ(again.source(), SettingsStore::Source::Main);
  EXPECT_EQ(again.get("Cash"), 500);
  EXPECT_EQ(again.size(), accepted + 1u);
}

}  // namespace
}  // namespace engine
