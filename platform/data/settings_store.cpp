/*
 * Keeps a sorted map of string keys to 32-bit integers in memory and mirrors it to one checksummed
 * JSON file with a backup beside it. Opening takes the folder lock first, then reads the main
 * file, and turns to the backup only when the main one is missing or damaged. Changes touch the
 * map, a running byte count and a pending flag; saving turns the map into text, writes it to a
 * temp file and renames it into place. The read-only flag, set when another process holds the
 * folder, stops both saving and the moving aside of damaged files. Failures are logged and
 * reported through return values.
 */
#include "platform/data/settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>
#include "platform/data/json.h"

#include "platform/core/log.h"
#include "platform/core/utf8.h"
#include "platform/data/data_file.h"
#include "platform/data/persistent_storage.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Must stay a single digit while file_bytes() counts exactly one byte for it.
constexpr int kFormat = 1;

using Values = std::map<std::string, std::int32_t, std::less<>>;

// Builds the byte-at-a-time table at compile time, low bit first. For i = 128, seven steps only
// shift, giving 1; the eighth finds the low bit set and leaves 0xEDB88320.
constexpr std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = make_crc_table();

// Takes and returns the raw running value, so a text can be fed in pieces. The starting value and
// the final inversion are left to the caller.
std::uint32_t crc32_update(std::uint32_t crc, std::string_view bytes) {
  for (unsigned char b : bytes) crc = kCrcTable[(crc ^ b) & 0xFFu] ^ (crc >> 8);
  return crc;
}

// The checksum covers the values only, in a form that does not depend on how
// the JSON text was laid out.
std::uint32_t values_checksum(const Values& values) {
  // An empty map feeds no bytes, so the two inversions cancel and the checksum is 00000000.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const auto& [key, value] : values) {
    crc = crc32_update(crc, key);
    // The length is given because a plain "\0" would convert to an empty view. The NUL keeps the
    // key and the number apart: without it, key "a1" with 2 and key "a" with 12 would feed the
    // same bytes.
    crc = crc32_update(crc, std::string_view("\0", 1));
    crc = crc32_update(crc, std::to_string(value));
    crc = crc32_update(crc, "\n");
  }
  return crc ^ 0xFFFFFFFFu;
}

std::string hex8(std::uint32_t v) {
  // Eight digits and the terminating NUL. The zero padding keeps the text at a fixed width, which
  // both the comparison on reading and the size estimate count on.
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

std::string quoted(const fs::path& p) {
  return std::string("\"").append(p.string()).append("\"");
}

std::string errno_text(int err) {
  return std::strerror(err);
}

// ---------------------------------------------------------------------------
// Reading

struct LoadResult {
  // Missing is the default, so a default-made result means there was no file, which is not treated
  // as damage.
  enum class Kind { Missing, Good, Damaged } kind = Kind::Missing;
  Values values;
  std::string reason;  // why a damaged file was rejected
};

LoadResult damaged(std::string reason) {
  LoadResult r;
  r.kind = LoadResult::Kind::Damaged;
  r.reason = std::move(reason);
  return r;
}

// Accepts a text only as a whole: the first fault returns a damaged result without any values, so
// a half-read map never reaches the store. Extra members of the top object are ignored.
LoadResult parse_settings(const std::string& text) {
  if (text.empty()) return damaged("the file is empty");
  std::string error;
  const Json doc = parse_json_text(text, kSettingsFileLimits.max_depth, error);
  if (doc.is_discarded()) return damaged(error);
  if (!doc.is_object()) return damaged("not a settings object");

  const auto format = doc.find("format");
  if (format == doc.end() || !format->is_number_integer())
    return damaged("the format number is missing");
  if (format->get<std::int64_t>() != kFormat)
    return damaged("unknown format " + std::to_string(format->get<std::int64_t>()));

  const auto values = doc.find("values");
  if (values == doc.end() || !values->is_object()) return damaged("the values are missing");
  const auto checksum = doc.find("checksum");
  if (checksum == doc.end() || !checksum->is_string()) return damaged("the checksum is missing");

  LoadResult r;
  for (const auto& [key, value] : values->items()) {
    std::int64_t v;
    // The unsigned case comes first because is_number_integer() is true for unsigned numbers as
    // well. Compared as unsigned, a huge number cannot wrap to a negative one and slip through:
    // 2147483647 passes, 2147483648 is refused.
    if (value.is_number_unsigned()) {
      const auto u = value.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return damaged("value of \"" + key + "\" is out of range");
      v = static_cast<std::int64_t>(u);
    } else if (value.is_number_integer()) {
      v = value.get<std::int64_t>();
      // Only negative numbers get here from parsed text, so the lower bound is the one left to
      // check.
      if (v < std::numeric_limits<std::int32_t>::min())
        return damaged("value of \"" + key + "\" is out of range");
    } else {
      return damaged("value of \"" + key + "\" is not an integer");
    }
    r.values.emplace(key, static_cast<std::int32_t>(v));
  }
  // Recomputed from the parsed numbers, so changed spacing or member order does no harm, while a
  // changed key or value does. The texts must match exactly, in lower case with leading zeros.
  if (checksum->get<std::string>() != hex8(values_checksum(r.values)))
    return damaged("checksum mismatch");
  r.kind = LoadResult::Kind::Good;
  return r;
}

LoadResult load_file(const fs::path& path, std::size_t max_bytes) {
  // A pipe or device here would hang the start or fill memory; only a
  // regular file within the limit is read.
  FileText read = read_file_text(path, max_bytes);
  if (read.status == FileText::Status::Missing) return {};
  if (read.status == FileText::Status::Failed) return damaged(read.error);
  return parse_settings(read.text);
}

// Moves a damaged file to the first free "<name>.damaged-<n>". Returns the new
// path, or an empty path when the file could not be moved.
fs::path move_aside(const fs::path& path) {
  // With .damaged-1 and .damaged-2 present, the file becomes .damaged-3. The search gives up after
  // 99999 names.
  for (int n = 1; n < 100000; ++n) {
    fs::path aside = path;
    aside += ".damaged-" + std::to_string(n);
    struct stat st {};
    // lstat does not follow links, so even a dangling link counts as a taken name and is not
    // replaced by the rename.
    if (::lstat(aside.c_str(), &st) == 0) continue;
    // Only "no such file" proves the name free; after another error a rename might overwrite an
    // earlier copy.
    if (errno != ENOENT) return {};
    if (::rename(path.c_str(), aside.c_str()) != 0) return {};
    return aside;
  }
  return {};
}

// ---------------------------------------------------------------------------
// Writing

// The file's layout, written by hand so that saving is linear in the number
// of keys and its size is known before it is written:
//   {
//     "format": 1,
//     "checksum": "0123abcd",
//     "values": {
//       "Cash": 500,
//       ...
//     }
//   }
constexpr std::string_view kHead1 = "{\n  \"format\": ";
// The digits only hold the place of the checksum so that size() is right. serialize() spells this
// part out again with the real one, and the two must stay equal in length.
constexpr std::string_view kHead2 = ",\n  \"checksum\": \"01234567\",\n  \"values\": {";
constexpr std::string_view kTail = "\n  }\n}\n";
constexpr std::string_view kEntryIndent = "\n    ";

// The JSON writer adds the quotes and escapes, so a key can take more bytes than its length: a"b
// takes 6.
std::string quoted_key(std::string_view key) {
  return Json(std::string(key)).dump();
}

// Bytes one value adds to the file: indent, quoted key, ": ", value and a comma.
std::size_t entry_bytes(std::string_view key, std::int32_t value) {
  // "Cash" with 500 takes 5 + 6 + 2 + 3 + 1 = 17 bytes.
  return kEntryIndent.size() + quoted_key(key).size() + 2 + std::to_string(value).size() + 1;
}

// An upper bound, never less than serialize() writes. With the 17 bytes of "Cash": 500 it gives 14
// + 1 + 41 + 17 + 7 = 80, while the file has 79, as the last entry has no comma.
std::size_t file_bytes(std::size_t entries_bytes) {
  return kHead1.size() + 1 + kHead2.size() + entries_bytes + kTail.size();
}

std::string serialize(const Values& values) {
  std::string out;
  out += kHead1;
  out += std::to_string(kFormat);
  out += ",\n  \"checksum\": \"" + hex8(values_checksum(values)) + "\",\n  \"values\": {";
  bool first = true;
  for (const auto& [key, value] : values) {
    if (!first) out += ',';
    first = false;
    out += kEntryIndent;
    out += quoted_key(key);
    out += ": ";
    out += std::to_string(value);
  }
  // An empty map closes its brace on the same line, giving "values": {}.
  out += values.empty() ? "}\n}\n" : kTail;
  return out;
}

// One write may take only part of the bytes, so the rest is offered again until nothing is left.
// An interrupted call is repeated; a result of 0 counts as failure, since repeating it could loop
// forever.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes, flushes and syncs a new file. On failure returns the errno text and
// leaves no file behind.
std::optional<std::string> write_synced(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno_text(errno);
  // The sync must succeed before the caller renames the file, or a power loss could leave the
  // final name on incomplete data.
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  int err = errno;
  // close() can report a late write error, so it can still fail the save. An earlier error keeps
  // its own errno text.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok) return std::nullopt;
  ::unlink(path.c_str());
  return errno_text(err);
}

// Makes renames inside `folder` durable.
std::optional<std::string> sync_folder(const fs::path& folder) {
  // A rename changes the folder, not the file, so the folder itself has to be synced.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno_text(errno);
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  // Some file systems cannot sync a folder; their renames are as durable as
  // they get.
  const int err = errno;
  ::close(fd);
  if (rc != 0 && err != EINVAL && err != ENOTSUP) return errno_text(err);
  return std::nullopt;
}

fs::path sibling(const fs::path& folder, std::string_view suffix) {
  // The suffix is appended to the file name and adds no path component: ".bak" gives
  // settings.json.bak.
  fs::path p = folder / SettingsStore::kFileName;
  p += std::string(suffix);
  return p;
}

}  // namespace

// ---------------------------------------------------------------------------
// Folder

fs::path SettingsStore::default_folder(const EnvLookup& env) {
  if (auto dir = env(kDataDirVariable); dir && !dir->empty()) return fs::path(*dir);
  // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && fs::path(*xdg).is_absolute())
    return fs::path(*xdg) / kAppFolder;
  if (auto home = env("HOME"); home && !home->empty())
    return fs::path(*home) / ".local" / "share" / kAppFolder;
  return {};
}

fs::path SettingsStore::default_folder() {
  const auto lookup = [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a string_view does not promise, hence the copy.
    const char* v = std::getenv(std::string(name).c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  };
  fs::path folder = default_folder(lookup);
  if (!folder.empty()) return folder;
  // No HOME: the account entry still knows the home folder.
  std::vector<char> buf(16384);
  // The strings in pw point into buf, so the path is built before buf goes away. An account
  // without an entry yields 0 with found still null, so both are checked.
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] != '\0')
    return fs::path(found->pw_dir) / ".local" / "share" / kAppFolder;
  return {};
}

// ---------------------------------------------------------------------------
// Store

SettingsStore::SettingsStore(fs::path folder, std::size_t max_file_bytes)
    : folder_(std::move(folder)), max_file_bytes_(max_file_bytes) {
  // With an empty folder, values can still be set and read, but save() returns false.
  if (folder_.empty()) {
    Log::error("settings store: no data folder; progress is kept in memory only");
    return;
  }
  try {
    open();
  } catch (const std::exception& e) {
    // Out of memory or the like: start empty rather than fail the game.
    values_.clear();
    source_ = Source::Empty;
    Log::error(std::string("settings store: cannot open ") + quoted(file_path()) + ": " + e.what());
  }
}

SettingsStore::SettingsStore(fs::path folder, OnDisk, std::size_t max_file_bytes)
    : folder_(std::move(folder)), max_file_bytes_(max_file_bytes), read_only_(true) {
  if (folder_.empty()) return;
  try {
    // Calls read_values() without open(), so no lock is taken and no temp file removed. read_only_
    // is already set, which keeps damaged files where they are.
    read_values();
  } catch (const std::exception& e) {
    Log::error("settings store: cannot read " + quoted(folder_) + ": " + e.what());
  }
}

SettingsStore::~SettingsStore() {
  // The pending save runs while the lock is still held; closing the descriptor afterwards releases
  // it.
  close();
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

// Safe to repeat: a held lock returns true at once. Called when the store opens and again from
// save() while no lock is held, for a folder that did not exist before.
bool SettingsStore::lock_folder() {
  if (lock_fd_ >= 0) return true;
  if (read_only_) return false;
  const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;  // no folder yet: the first save makes and locks it
  int rc;
  do {
    // Does not wait: a lock held by another process fails at once with EWOULDBLOCK.
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0 && storage_held_elsewhere()) {
    // Another tab of the browser page: the folder lock is this tab's alone.
    ::flock(fd, LOCK_UN);
    rc = -1;
    errno = EWOULDBLOCK;
  }
  if (rc != 0) {
    // Saved first, because close() may change errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      // Nothing clears this flag, so the store stays without saving even if the other process
      // exits later.
      read_only_ = true;
      Log::error("settings store: progress in " + quoted(folder_) +
                 " is in use by another running copy of the game; this copy plays on without "
                 "saving");
    } else {
      Log::warning("settings store: cannot lock " + quoted(folder_) + ": " + errno_text(err) +
                   "; another copy of the game could save over this one's progress");
      // Later saves then go ahead without a lock and do not try for one again.
      lock_unsupported_ = true;
    }
    return false;
  }
  // The descriptor stays open for the life of the store, because the lock lasts only as long as it
  // does.
  lock_fd_ = fd;
  return true;
}

void SettingsStore::remove_stale_temps() {
  // Only the folder's owner writes temp files, so any found now belong to
  // saves that were interrupted; the state they held was never made current.
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string tmp = std::string(kFileName) + ".tmp";
    // Matches settings.json.tmp and settings.json.tmp-123, but not other names such as
    // settings.json.tmpx.
    if (name == tmp || name.starts_with(tmp + "-")) ::unlink(it->path().c_str());
  }
}

fs::path SettingsStore::file_path() const {
  return folder_ / kFileName;
}
fs::path SettingsStore::backup_path() const {
  return sibling(folder_, ".bak");
}

void SettingsStore::open() {
  // Locking comes before reading because its outcome may set read_only_, which decides whether
  // read_values() may move damaged files. Without the lock the temp files stay, as they may belong
  // to a running save.
  if (lock_folder()) remove_stale_temps();
  read_values();
  // Counted afresh from what was loaded; set(), remove() and clear() keep it in step from here on.
  entries_bytes_ = 0;
  for (const auto& [key, value] : values_) entries_bytes_ += entry_bytes(key, value);
}

void SettingsStore::read_values() {
  const fs::path main = file_path();
  const fs::path backup = backup_path();
  // A good main file ends the read here, and the backup is not even opened.
  LoadResult m = load_file(main, max_file_bytes_);
  if (m.kind == LoadResult::Kind::Good) {
    values_ = std::move(m.values);
    source_ = Source::Main;
    return;
  }
  fs::path main_aside;
  if (m.kind == LoadResult::Kind::Damaged && !read_only_) {
    main_aside = move_aside(main);
    // An empty result means the damaged file still has its name, so the next save must not rename
    // it over the backup.
    keep_backup_ = main_aside.empty();
  }

  LoadResult b = load_file(backup, max_file_bytes_);
  fs::path backup_aside;
  if (b.kind == LoadResult::Kind::Good) {
    values_ = std::move(b.values);
    source_ = Source::Backup;
    // Write settings.json back at the next save even if nothing changes.
    pending_ = true;
  } else if (b.kind == LoadResult::Kind::Damaged && !read_only_) {
    backup_aside = move_aside(backup);
  }

  // Depends on source_, so it has to follow the loading of the backup. When both files are simply
  // missing, as on a first start, nothing is logged.
  const std::string outcome = source_ == Source::Backup
                                  ? "starting from the backup " + quoted(backup)
                                  : std::string("starting with empty settings");
  if (m.kind == LoadResult::Kind::Damaged) {
    const std::string kept =
        main_aside.empty() ? "it could not be moved aside" : "kept as " + quoted(main_aside);
    Log::error("settings store: " + quoted(main) + " is damaged (" + m.reason + "); " + kept +
               "; " + outcome);
  } else if (source_ == Source::Backup) {
    Log::warning("settings store: " + quoted(main) + " is missing (a save was interrupted); " +
                 outcome);
  }
  if (b.kind == LoadResult::Kind::Damaged) {
    const std::string kept =
        backup_aside.empty() ? "it could not be moved aside" : "kept as " + quoted(backup_aside);
    Log::error("settings store: backup " + quoted(backup) + " is damaged (" + b.reason + "); " +
               kept + "; starting with empty settings");
  }
}

std::int32_t SettingsStore::get(std::string_view key, std::int32_t fallback) const {
  // The map's transparent comparison finds a string_view without making a string.
  const auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

bool SettingsStore::has(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void SettingsStore::set(std::string_view key, std::int32_t value) {
  if (!utf8_valid(key)) {
    Log::error("settings store: a key that is not valid UTF-8 cannot be stored; write dropped");
    return;
  }
  const auto it = values_.find(key);
  // Storing the value already held leaves pending_ alone, so it causes no write to disk.
  if (it != values_.end() && it->second == value) return;
  // A file the next start would refuse to read must never be written.
  const std::size_t bytes = entries_bytes_ + entry_bytes(key, value) -
                            (it == values_.end() ? 0 : entry_bytes(key, it->second));
  // The new entry was added before the old one was taken off, which keeps the unsigned sum from
  // going below zero. Raising Cash from 500 to 1000 as the only key gives 17 + 18 - 17 = 18.
  if (file_bytes(bytes) > max_file_bytes_) {
    Log::error("settings store: writing a key of " + std::to_string(key.size()) +
               " bytes would take the settings past the limit of " +
               std::to_string(max_file_bytes_) + " bytes; write dropped");
    return;
  }
  entries_bytes_ = bytes;
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
  pending_ = true;
}

void SettingsStore::remove(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  // Must come before the erase, which invalidates the iterator.
  entries_bytes_ -= entry_bytes(it->first, it->second);
  values_.erase(it);
  pending_ = true;
}

void SettingsStore::clear() {
  if (values_.empty()) return;
  values_.clear();
  entries_bytes_ = 0;
  pending_ = true;
}

bool SettingsStore::save() {
  // Checked before pending_, so a store without a folder or in read-only mode returns false even
  // when nothing has changed.
  if (folder_.empty() || read_only_) return false;
  if (!pending_) return true;
  const fs::path main = file_path();
  try {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
      Log::error("settings store: cannot create the folder " + quoted(folder_) + ": " +
                 ec.message() + "; settings not saved");
      return false;
    }
    // The folder exists now; a store opened before it did takes it here.
    if (lock_fd_ < 0 && !lock_unsupported_ && !lock_folder() && read_only_) return false;
    const std::string bytes = serialize(values_);
    // set() checks a limit too, but a compactly laid out file can be within it when read and grow
    // past it once written with this indentation.
    if (bytes.size() > max_file_bytes_) {
      Log::error("settings store: the settings take " + std::to_string(bytes.size()) +
                 " bytes, past the limit of " + std::to_string(max_file_bytes_) +
                 "; settings not saved, the last saved file is kept");
      return false;
    }
    // Named for this process, so that no two writers can share a temp file.
    const fs::path tmp = sibling(folder_, ".tmp-" + std::to_string(::getpid()));
    // Everything that may run out of space happens here, before either rename, so a failure leaves
    // the current file and the backup as they were.
    if (auto err = write_synced(tmp, bytes)) {
      Log::error("settings store: cannot write " + quoted(tmp) + ": " + *err +
                 "; settings not saved");
      return false;
    }
    // The current file becomes the backup. Should the process die before the
    // next rename, opening finds no settings.json and takes this backup: the
    // previous state, whole.
    if (!keep_backup_ && ::rename(main.c_str(), backup_path().c_str()) != 0 && errno != ENOENT) {
      // A lost backup does not stop the save: the next rename still puts the new state in place. A
      // main file that does not exist, as on a first save, is no error.
      Log::warning("settings store: cannot keep " + quoted(main) +
                   " as the backup: " + errno_text(errno));
    }
    // Replaces any existing file in one step, so a reader sees the old file or the new one, whole.
    if (::rename(tmp.c_str(), main.c_str()) != 0) {
      const int err = errno;
      ::unlink(tmp.c_str());
      Log::error("settings store: cannot replace " + quoted(main) + ": " + errno_text(err) +
                 "; settings not saved");
      return false;
    }
    if (auto err = sync_folder(folder_)) {
      Log::error("settings store: cannot sync the folder " + quoted(folder_) + ": " + *err +
                 "; the last save may not survive a power loss");
      // Returns with pending_ still set, so the next save() writes the whole state again.
      return false;
    }
  } catch (const std::exception& e) {
    Log::error(std::string("settings store: cannot save ") + quoted(main) + ": " + e.what());
    return false;
  }
  // A good main file is in place now, so the next save may rotate it into the backup again.
  keep_backup_ = false;
  pending_ = false;
  storage_saved(folder_);
  return true;
}

void SettingsStore::close() {
  // The result is dropped, since save() logs its own errors. The lock is kept, and a second call
  // without new writes does nothing.
  save();
}

}  // namespace engine
