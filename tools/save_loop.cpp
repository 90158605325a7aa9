// The kill -9 driver of scripts/reliability.sh: a process that does nothing but save, so the
// script can kill it at any moment and then look at what the store kept.
//
//   kaiwa_save_loop loop PATH   opens the store and saves for ever: each save puts the next
//                               counter value into every one of 21 keys (as many as the game
//                               writes at once, the last a float) and, once save() has returned
//                               true, prints the value on a line of its own
//   kaiwa_save_loop check PATH  opens the store and prints one line:
//                               "open=<result> value=<n> consistent=<0|1> integrity=<text>"
//                               (exit 0 only when opened, consistent and "ok")

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/log/log.h"
#include "engine/store/preference_store.h"

namespace {

using kaiwa::PreferenceStore;
constexpr int kKeys = 21;

std::string counterKey(int i) {
  return "counter[" + std::to_string(i) + "]";
}

const char* resultName(PreferenceStore::OpenResult result) {
  switch (result) {
    case PreferenceStore::OpenResult::Opened:
      return "opened";
    case PreferenceStore::OpenResult::Created:
      return "created";
    case PreferenceStore::OpenResult::RecoveredFromCorrupt:
      return "recovered-from-corrupt";
    case PreferenceStore::OpenResult::Busy:
      return "busy";
    case PreferenceStore::OpenResult::Failed:
      return "failed";
  }
  return "?";
}

int loop(const std::string& path) {
  kaiwa::Log log;
  PreferenceStore store(log);
  const PreferenceStore::OpenResult opened = store.open(path);
  if (opened != PreferenceStore::OpenResult::Opened &&
      opened != PreferenceStore::OpenResult::Created) {
    return 2;
  }
  for (int value = store.getInt(counterKey(0));;) {
    ++value;
    for (int i = 0; i < kKeys - 1; ++i) store.setInt(counterKey(i), value);
    store.setFloat(counterKey(kKeys - 1), static_cast<float>(value));
    if (!store.save()) return 3;
    // write(2), not stdio: a line the script reads is a save that had finished.
    const std::string line = std::to_string(value) + "\n";
    if (write(STDOUT_FILENO, line.data(), line.size()) != ssize_t(line.size())) return 4;
  }
}

int check(const std::string& path) {
  kaiwa::Log log;
  log.setEcho(false);
  log.setCapture(true);
  int value = 0;
  bool consistent = true;
  const char* opened = "?";
  {
    PreferenceStore store(log);
    const PreferenceStore::OpenResult result = store.open(path);
    opened = resultName(result);
    value = store.getInt(counterKey(0));
    for (int i = 1; i < kKeys - 1; ++i)
      consistent = consistent && store.getInt(counterKey(i)) == value;
    consistent = consistent && store.getFloat(counterKey(kKeys - 1)) == static_cast<float>(value);
    consistent = consistent && log.lines().empty();
  }
  const std::string integrity = kaiwa::integrityCheck(path);
  std::printf("open=%s value=%d consistent=%d integrity=%s\n", opened, value, consistent ? 1 : 0,
              integrity.c_str());
  return std::strcmp(opened, "opened") == 0 && consistent && integrity == "ok" ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "loop") == 0) return loop(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "check") == 0) return check(argv[2]);
  std::fprintf(stderr, "usage: kaiwa_save_loop loop|check PATH\n");
  return 2;
}
