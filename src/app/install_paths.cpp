#include "app/install_paths.h"

#include <filesystem>

namespace kaiwa::app {

namespace fs = std::filesystem;

std::string programPath() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

std::string programDir() {
  const std::string self = programPath();
  return self.empty() ? std::string() : fs::path(self).parent_path().string();
}

std::string findContentDir(const std::string& program_dir) {
  if (program_dir.empty()) return {};
  const fs::path dir(program_dir);
  // A content folder is one with the settings in it; the first that has them wins.
  for (const fs::path& candidate : {dir / "content", dir.parent_path() / "share" / "kaiwa"}) {
    std::error_code ec;
    if (fs::is_regular_file(candidate / "settings.json", ec))
      return candidate.lexically_normal().string();
  }
  return {};
}

}  // namespace kaiwa::app
