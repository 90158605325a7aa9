#include "web/browser_storage.h"

#include <emscripten.h>

#include <string>

namespace {

// The EM_JS bodies are JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(void, kaiwa_storage_mount, (const char* folder_text), {
  var folder = UTF8ToString(folder_text);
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
  var load = function(early) {
    // The page's early connection serves only if it is the one IDBFS itself would open.
    if (early && early.name === folder && early.version === IDBFS.DB_VERSION &&
        early.objectStoreNames.contains(IDBFS.DB_STORE_NAME))
      IDBFS.dbs[folder] = early;
    else if (early)
      early.close();
    FS.syncfs(true, function(err) {
      if (err) console.warn("kaiwa: the store could not be read from IndexedDB: " + err);
      state.loaded = true;
    });
  };
  if (window.kaiwaEarlyDb)
    window.kaiwaEarlyDb.then(load);
  else
    load(null);
});
// clang-format on

// clang-format off
EM_JS(int, kaiwa_storage_loaded, (), {
  return Module.kaiwaStorage && Module.kaiwaStorage.loaded ? 1 : 0;
});
// clang-format on

// clang-format off
EM_JS(void, kaiwa_storage_persist, (), { Module.kaiwaPersist(); });
// clang-format on

// MEMFS keeps modification times in milliseconds (stat rounds them to seconds).
// clang-format off
EM_JS(int, kaiwa_storage_changed, (const char* paths_text), {
  var mark = UTF8ToString(paths_text).split("\n").filter(Boolean).map(function(path) {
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
});
// clang-format on

}  // namespace

namespace kaiwa::web {

void BrowserStorage::mountAndLoad() {
  kaiwa_storage_mount(kFolder);
}

bool BrowserStorage::loaded() {
  return kaiwa_storage_loaded() == 1;
}

void BrowserStorage::persist() {
  kaiwa_storage_persist();
}

void BrowserStorage::watch(const std::vector<std::string>& files) {
  std::string joined;
  for (const std::string& file : files) joined += file + "\n";
  if (kaiwa_storage_changed(joined.c_str())) persist();
}

}  // namespace kaiwa::web
