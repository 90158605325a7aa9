#pragma once
// Builds data files for tests: a complete, valid document that a case then changes in one
// place (drop a member, change a kind, add a duplicate) before writing it out. Strings are
// written exactly as given, as the data file format has no escapes: a case can put raw line
// breaks or backslashes into a value.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kaiwa::game::testing {

class Json {
 public:
  static Json raw(std::string text);
  static Json str(std::string_view text);
  static Json object();

  // The first member named `key`, appended (as an empty object) when there is none.
  Json& operator[](std::string_view key);
  // Appends a member even when the key exists already.
  Json& add(std::string key, Json value);
  // Removes every member named `key`.
  void erase(std::string_view key);

  // One member per line when `pretty`, so that line numbers in a test are easy to work out.
  std::string dump(bool pretty = false) const;

 private:
  void dumpTo(std::string& out, bool pretty, int depth) const;

  bool is_object_ = false;
  std::string raw_;
  std::vector<std::pair<std::string, Json>> members_;
};

// Every stage has `used_rows` rows in use (MES not empty), every row has all five columns, and
// every title and tunable is set, to values that differ from the store's initial ones.
Json validDocument(int used_rows = 6);

// Row r of stage s in validDocument: the texts its five columns hold.
struct RowTexts {
  std::string index, side, face, mes, sel;
};
RowTexts validRow(int stage, int row, int used_rows = 6);

// A body the loader must refuse, with a fragment its error message must contain.
struct BrokenBody {
  std::string name;
  std::string body;
  std::string error_fragment;
};
std::vector<BrokenBody> brokenBodies();

}  // namespace kaiwa::game::testing
