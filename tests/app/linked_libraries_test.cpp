// What the program and the tests link: libnotify (with the GLib objects under it) and libcurl
// (with its TLS chain) are loaded at run time by the code that needs them, and sound is mixed
// by our own code, so none of them nor SDL2_mixer may come back as a dependency of the
// executables, where every start would map them.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The NEEDED entries of an ELF file, as readelf prints them; empty when readelf is missing.
std::string neededOf(const std::string& file) {
  std::string out;
  std::FILE* p = popen(("readelf -d '" + file + "' 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p))
    if (std::string(line).find("(NEEDED)") != std::string::npos) out += line;
  pclose(p);
  return out;
}

TEST(LinkedLibraries, NeitherTheProgramNorTheTestsLinkTheMixerLibnotifyOrLibcurl) {
  const std::string tests = std::filesystem::read_symlink("/proc/self/exe").string();
  for (const std::string& file : {std::string(KAIWA_BINARY), tests}) {
    SCOPED_TRACE(file);
    const std::string needed = neededOf(file);
    if (needed.empty()) GTEST_SKIP() << "no readelf here";
    EXPECT_NE(needed.find("libSDL2-2.0.so"), std::string::npos) << needed;
    for (const char* library : {"libSDL2_mixer", "libnotify", "libgobject", "libgio", "libcurl"})
      EXPECT_EQ(needed.find(library), std::string::npos) << library << " is linked:\n" << needed;
  }
}

}  // namespace
