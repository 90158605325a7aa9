#include "engine/sdl/font_finder.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <utility>

namespace kaiwa::sdl {

namespace {

// Hiragana "a": a font that draws it is taken to cover Japanese.
constexpr FcChar32 kProbe = 0x3042;

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct ConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigDeleter>;

const FcChar8* fcText(const char* text) {
  return reinterpret_cast<const FcChar8*>(text);
}

std::string stringOf(const FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

bool coversJapanese(const FcPattern* match) {
  FcCharSet* charset = nullptr;
  return FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch && charset &&
         FcCharSetHasChar(charset, kProbe);
}

// What fontconfig makes of `query` once its configured substitutions have run.
Pattern bestMatch(FcConfig* config, Pattern query) {
  if (!query) return nullptr;
  if (!FcConfigSubstitute(config, query.get(), FcMatchPattern)) return nullptr;
  FcDefaultSubstitute(query.get());
  FcResult result = FcResultNoMatch;
  return Pattern(FcFontMatch(config, query.get(), &result));
}

Pattern familyQuery(const std::string& family) {
  Pattern query(FcPatternCreate());
  if (query && !FcPatternAddString(query.get(), FC_FAMILY, fcText(family.c_str()))) return nullptr;
  return query;
}

// No family: the family is weighed above the language, so a family that lacks Japanese
// would win again.
Pattern japaneseQuery() {
  Pattern query(FcPatternCreate());
  FcLangSet* languages = FcLangSetCreate();
  bool ok = query && languages && FcLangSetAdd(languages, fcText("ja")) &&
            FcPatternAddLangSet(query.get(), FC_LANG, languages);
  if (languages) FcLangSetDestroy(languages);
  return ok ? std::move(query) : nullptr;
}

FontMatch describe(const FcPattern* match) {
  FontMatch font;
  font.file = stringOf(match, FC_FILE);
  font.family = stringOf(match, FC_FAMILY);
  int index = 0;
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) font.index = index;
  return font;
}

std::string where(const FontMatch& font) {
  return font.file + " (face " + std::to_string(font.index) + ", \"" + font.family + "\")";
}

}  // namespace

std::optional<FontMatch> findJapaneseFont(const std::string& family, Log& log) {
  // A configuration of our own rather than fontconfig's global one: it is freed when the
  // look-up is done (the global one never is), at the cost of a few milliseconds once a run.
  const Config config(FcInitLoadConfigAndFonts());
  if (!config) {
    log.write("font: fontconfig could not load its configuration; no font for Japanese text");
    return std::nullopt;
  }

  std::string missed;
  if (Pattern match = bestMatch(config.get(), familyQuery(family))) {
    FontMatch font = describe(match.get());
    if (coversJapanese(match.get()) && !font.file.empty()) {
      log.write("font: \"" + family + "\" is " + where(font));
      return font;
    }
    missed = "; \"" + family + "\" matched " + where(font) + ", which lacks Japanese";
  }

  if (Pattern match = bestMatch(config.get(), japaneseQuery())) {
    FontMatch font = describe(match.get());
    if (coversJapanese(match.get()) && !font.file.empty()) {
      log.write("font: using " + where(font) + " for Japanese" + missed);
      return font;
    }
  }
  log.write("font: no installed font covers Japanese (asked for \"" + family + "\")" + missed);
  return std::nullopt;
}

}  // namespace kaiwa::sdl
