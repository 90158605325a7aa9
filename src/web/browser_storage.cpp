#include "web/browser_storage.h"

#include <emscripten.h>

#include <string>

namespace kaiwa::web {

void BrowserStorage::mountAndLoad() {
  EM_ASM(
      {
        var folder = UTF8ToString($0);
        var state = {loaded : false, busy : false, again : false, syncs : 0};
        Module.kaiwaStorage = state;
        Module.kaiwaPersist = function() {
          if (!state.loaded) return;
          if (state.busy) {
            state.again = true;
            return;
          }
          state.busy = true;
          FS.syncfs(false, function(err) {
            state.busy = false;
            state.syncs++;
            if (err) console.warn("kaiwa: the store could not be written to IndexedDB: " + err);
            if (state.again) {
              state.again = false;
              Module.kaiwaPersist();
            }
          });
        };
        document.addEventListener("visibilitychange", function() {
          if (document.visibilityState === "hidden") Module.kaiwaPersist();
        });
        window.addEventListener("pagehide", function() { Module.kaiwaPersist(); });
        try {
          FS.mkdir(folder);
        } catch (e) {
        }
        FS.mount(IDBFS, {}, folder);
        FS.syncfs(true, function(err) {
          if (err) console.warn("kaiwa: the store could not be read from IndexedDB: " + err);
          state.loaded = true;
        });
      },
      kFolder);
}

bool BrowserStorage::loaded() {
  return EM_ASM_INT({ return Module.kaiwaStorage && Module.kaiwaStorage.loaded ? 1 : 0; }) == 1;
}

void BrowserStorage::persist() {
  EM_ASM({ Module.kaiwaPersist(); });
}

void BrowserStorage::watch(const std::vector<std::string>& files) {
  std::string joined;
  for (const std::string& file : files) joined += file + "\n";
  // MEMFS keeps modification times in milliseconds (stat rounds them to seconds).
  const int changed = EM_ASM_INT(
      {
        var mark = UTF8ToString($0).split("\n").filter(Boolean).map(function(path) {
          try {
            var node = FS.lookupPath(path).node;
            return node.timestamp + ":" + (node.usedBytes || 0);
          } catch (e) {
            return "-";
          }
        }).join(",");
        var before = Module.kaiwaStoreMark;
        Module.kaiwaStoreMark = mark;
        return before !== undefined && before !== mark ? 1 : 0;
      },
      joined.c_str());
  if (changed) persist();
}

}  // namespace kaiwa::web
