#include <emscripten.h>

#include "platform/data/persistent_storage.h"

namespace engine {

// The page's state lives on Module: storageReady (the folder read in),
// progressLock ("held" by this tab, "elsewhere", or unset while asked),
// and the write-back queue (syncing, syncAgain).

// One tab of the page owns the progress: the first to ask holds the lock
// (a promise that never settles keeps it until the tab closes); without the
// locks API every tab owns it. A closed tab keeps what its last save wrote
// back; a page being hidden (switched away from, or closed on a phone)
// writes back once more. (No comments inside EM_ASM: it becomes one line.)
void begin_storage(const std::filesystem::path& folder) {
  // clang-format off
  EM_ASM({
    const folder = UTF8ToString($0);
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
    Module.storageReady = false;
    FS.syncfs(true, function(err) {
      if (err) console.error("progress: cannot read the browser's saved progress: " + err);
      Module.storageReady = true;
    });
    if (navigator.locks && navigator.locks.request) {
      navigator.locks.request("mission-game-progress", {ifAvailable: true}, function(lock) {
        if (!lock) {
          Module.progressLock = "elsewhere";
          return;
        }
        Module.progressLock = "held";
        return new Promise(function() {});
      });
    } else {
      Module.progressLock = "held";
    }
    document.addEventListener("visibilitychange", function() {
      if (document.visibilityState == "hidden" && Module.persistProgress) Module.persistProgress();
    });
    Module.persistProgress = function() {
      if (Module.syncing) {
        Module.syncAgain = true;
        return;
      }
      Module.syncing = true;
      FS.syncfs(false, function(err) {
        Module.syncing = false;
        if (err) console.error("progress: cannot write the progress to the browser's storage: " + err);
        if (Module.syncAgain) {
          Module.syncAgain = false;
          Module.persistProgress();
        }
      });
    };
  }, folder.c_str());
  // clang-format on
}

bool storage_ready() {
  return EM_ASM_INT({ return Module.storageReady && Module.progressLock ? 1 : 0; }) != 0;
}

bool storage_held_elsewhere() {
  return EM_ASM_INT({ return Module.progressLock == "elsewhere" ? 1 : 0; }) != 0;
}

void storage_saved(const std::filesystem::path&) {
  EM_ASM({
    if (Module.persistProgress) Module.persistProgress();
  });
}

}  // namespace engine
