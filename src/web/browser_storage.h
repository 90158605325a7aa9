#pragma once
// The store's folder in the browser: an IDBFS mount whose files live in memory and are copied
// to IndexedDB by a sync. At start the folder is read back from IndexedDB before the store
// opens (loaded()); afterwards the files are copied out after each save (watch() sees them
// change) and whenever the page is hidden or left, which is the last moment a phone gives.
// A sync asked for while one runs is run once more when it ends, so the latest save always
// reaches IndexedDB.

#include <string>
#include <vector>

namespace kaiwa::web {

class BrowserStorage {
 public:
  static constexpr const char* kFolder = "/kaiwa";
  // Mounts the folder and starts reading it back; also hooks the page's hide and leave.
  static void mountAndLoad();
  static bool loaded();
  static void persist();
  // Syncs when any of the files changed (size or modification time) since the last call.
  static void watch(const std::vector<std::string>& files);
};

}  // namespace kaiwa::web
