#pragma once
// The persistent settings store: named signed 32-bit integers that survive a
// restart of the game. All progress the game keeps lives here.
//
// Use:
//   engine::SettingsStore store(cli_folder ? *cli_folder :
//   engine::SettingsStore::default_folder()); store.set("Cash", store.get("Cash") + 500);
//   store.save();          // durable from here on
//   store.set("LevelLocked3", 1);   // held in memory until the next save...
//   store.close();         // ...or until close()/the destructor saves it
//
// Keys are UTF-8 texts compared byte for byte (so "Cash" and "cash" differ). A
// key that was never written reads 0. Writes are held in memory until save();
// close() (also run by the destructor, which the engine reaches on a normal
// exit) saves whatever is pending. A process killed before either loses the
// unsaved writes and nothing else.
//
// On disk, inside the store's folder:
//   settings.json              the current state
//   settings.json.bak          the state before the last save (the last good copy)
//   settings.json.tmp-<pid>    a save in progress by process <pid>; ignored, and
//                              removed when the folder's owner opens it
//   settings.json.damaged-<n>  a settings file that could not be read, moved aside
//   settings.json.bak.damaged-<n>  the same for a backup (n counts up from 1;
//                              damaged copies are never reused or deleted)
//
// settings.json is a JSON object:
//   {"format": 1, "checksum": "<8 hex digits>", "values": {"Cash": 500, ...}}
// The checksum is the CRC-32 of the values in key order, each written as the
// key's bytes, a NUL, the value in decimal and a newline. It catches a
// truncated file, stray bytes and hand edits that the JSON parser would accept.
//
// A save writes the temp file, flushes and fsyncs it, renames settings.json to
// settings.json.bak, renames the temp file to settings.json and fsyncs the
// folder. Whenever the process dies, the folder holds either the previous state
// (as settings.json, or as settings.json.bak alone when the kill fell between the
// two renames) or the new one, never a mix and never an empty file.
//
// One process owns a folder: the store holds an advisory lock on the folder
// (flock) from the moment it opens (or makes) it until the store is
// destroyed. A second copy of the game on the same folder reads the progress
// as it stands, says once that it is in use by another running copy, and
// plays on without saving (read_only()): its writes stay in memory. It never
// moves, removes or replaces a file of the folder.
//
// A write or save that would make settings.json larger than a read accepts
// (16 MiB) is refused with an error, and the last good file stays.
//
// Opening never throws on bad data. A settings file that is unreadable, fails
// to parse or fails its checksum is moved aside as settings.json.damaged-<n>, one
// error line naming it is logged, and the store starts from the backup when that
// is good, or empty otherwise. A damaged file is never overwritten or deleted
// (unless it cannot even be moved aside: then the next save replaces it, and
// leaves the backup alone).
//
// The store is used from the main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SettingsStore {
 public:
  // Folder name under the user's data folder.
  static constexpr std::string_view kAppFolder = "mission-game";
  // Environment variable that names the store's folder outright.
  static constexpr std::string_view kDataDirVariable = "MISSION_GAME_DATA_DIR";
  static constexpr std::string_view kFileName = "settings.json";
  // A settings file is a few hundred bytes; anything far larger is not ours.
  static constexpr std::size_t kDefaultMaxFileBytes = 16u << 20;

  // Where the state came from when the store was opened.
  enum class Source {
    Empty,   // no usable file: a fresh installation, or every file was damaged
    Main,    // settings.json
    Backup,  // settings.json.bak (settings.json was missing or damaged)
  };

  // Reads an environment variable; nullopt when it is not set.
  using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

  // The folder the store uses unless the application was given one on its
  // command line (the application passes that path straight to the
  // constructor). In order: MISSION_GAME_DATA_DIR when set and not empty (used
  // as is); $XDG_DATA_HOME/mission-game when XDG_DATA_HOME is an absolute path;
  // $HOME/.local/share/mission-game when HOME is set and not empty. Returns an
  // empty path when none of these applies.
  static std::filesystem::path default_folder(const EnvLookup& env);
  // The same from this process's environment; when HOME is unset it falls
  // back to the home folder of the user's account entry.
  static std::filesystem::path default_folder();

  // Opens the store kept in `folder` (created on the first save). An empty
  // folder keeps the store in memory only, with an error logged once.
  // `max_file_bytes` is the largest settings file it reads or writes.
  explicit SettingsStore(std::filesystem::path folder,
                         std::size_t max_file_bytes = kDefaultMaxFileBytes);
  // Reads what a restart would read from `folder`, without taking the
  // folder's lock and without moving or writing any file; never saves. For
  // tools that check what is on disk beside the game's own open store.
  struct OnDisk {};
  SettingsStore(std::filesystem::path folder, OnDisk,
                std::size_t max_file_bytes = kDefaultMaxFileBytes);
  // Saves pending writes, as close() does.
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The value under `key`; 0, or `fallback`, when the key was never written.
  std::int32_t get(std::string_view key) const { return get(key, 0); }
  std::int32_t get(std::string_view key, std::int32_t fallback) const;
  bool has(std::string_view key) const;
  // Creates or replaces the value. A key that is not valid UTF-8 cannot be
  // stored: the write is dropped and an error logged.
  void set(std::string_view key, std::int32_t value);
  void remove(std::string_view key);
  void clear();

  // Makes every write so far durable. Returns true when the state on disk now
  // matches memory (also when there was nothing to save). On failure an error
  // is logged, the previous file stays in place and the writes stay pending, so
  // a later save retries them.
  bool save();
  // Saves pending writes. The engine calls it on a normal exit; the store stays
  // usable afterwards.
  void close();

  // True while there are writes that no save has made durable.
  bool pending() const { return pending_; }
  // True when another process owns the folder: nothing is ever saved.
  bool read_only() const { return read_only_; }
  Source source() const { return source_; }
  std::size_t size() const { return values_.size(); }
  // Every key held now, in key order.
  const std::map<std::string, std::int32_t, std::less<>>& values() const { return values_; }

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path file_path() const;
  std::filesystem::path backup_path() const;

 private:
  void open();
  void read_values();
  // Takes the folder's lock; false when there is no folder yet, another
  // process holds it (read_only_ is then set) or locks are not supported.
  bool lock_folder();
  void remove_stale_temps();

  std::filesystem::path folder_;
  std::size_t max_file_bytes_;
  std::map<std::string, std::int32_t, std::less<>> values_;
  bool pending_ = false;
  Source source_ = Source::Empty;
  // settings.json was damaged and could not be moved aside: the next save must
  // not rotate it into the backup slot over the last good copy.
  bool keep_backup_ = false;
  int lock_fd_ = -1;
  bool read_only_ = false;
  bool lock_unsupported_ = false;
  // Bytes the values take in the file, to refuse writes past the limit.
  std::size_t entries_bytes_ = 0;
};

}  // namespace engine
