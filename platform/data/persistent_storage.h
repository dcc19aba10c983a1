#pragma once
// Where the settings store's folder lives between runs, for the backends
// that keep it somewhere else than a disk.
//
// On the desktop the folder is on disk and its lock says which running copy
// owns it: these calls do nothing, and storage is ready at once. In the
// browser the folder is a copy in memory of what the page keeps in the
// browser's IndexedDB: begin_storage reads it in (asynchronously) and asks
// the browser for the progress lock, which one tab of the page holds at a
// time; the store is opened once storage_ready() says so, and every save is
// written back to IndexedDB.

#include <filesystem>

namespace engine {

// Makes `folder` persistent and starts reading what it held; once per run,
// before the store opens it.
void begin_storage(const std::filesystem::path& folder);
// True once the folder's files are readable (at once on the desktop).
bool storage_ready();
// True when another running copy of the game holds the progress in a way
// the folder lock cannot see (another tab of the page); the store then
// plays on without saving, as with a locked folder.
bool storage_held_elsewhere();
// After a save made the files in `folder` durable where they lie: the
// browser writes them back to IndexedDB (one write at a time; a save during
// a write is written after it).
void storage_saved(const std::filesystem::path& folder);

}  // namespace engine
