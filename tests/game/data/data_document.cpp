/*
 * Builds a small JSON tree, writes it out as text, and uses it to make one valid data file and a
 * list of broken ones for the loader tests. A node is either an object, whose members keep the
 * order they were added in, or a piece of text that is written out verbatim. validDocument fills
 * such a tree from validRow, so a test can call validRow again to learn what a loaded row must
 * hold. brokenBodies pairs bodies, many of them a fresh valid document with a small change, with
 * the error text each must produce.
 */
#include "game/data/data_document.h"

#include <functional>

namespace kaiwa::game::testing {

// The text is neither checked nor altered, so a case can plant a value of the wrong kind, such as
// 3 or [], or something that is not JSON at all.
Json Json::raw(std::string text) {
  Json j;
  j.raw_ = std::move(text);
  return j;
}

// The two added characters are the quotes. A quote inside the text is not escaped and so ends the
// JSON string early.
Json Json::str(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '"').append(text).append(1, '"');
  return raw(std::move(quoted));
}

// The flag is what tells an empty object, written as {}, from a raw node with empty text, which
// writes nothing.
Json Json::object() {
  Json j;
  j.is_object_ = true;
  return j;
}

// Looking up an absent key changes the tree, so a misspelt name leaves an extra empty object in
// the output. The reference points into the member vector: adding to or erasing from this same
// object can invalidate it, while changes inside the returned node do not.
Json& Json::operator[](std::string_view key) {
  for (auto& [k, v] : members_)
    if (k == key) return v;
  return add(std::string(key), object());
}

// Called on a raw node, this turns it into an object: the old text stays in raw_ but is no longer
// written, because dumpTo looks at the flag first. The returned reference lets a caller fill the
// new member in place, until the next add to the same object.
Json& Json::add(std::string key, Json value) {
  is_object_ = true;
  members_.emplace_back(std::move(key), std::move(value));
  return members_.back().second;
}

void Json::erase(std::string_view key) {
  std::erase_if(members_, [&](const auto& m) { return m.first == key; });
}

std::string Json::dump(bool pretty) const {
  std::string out;
  dumpTo(out, pretty, 0);
  return out;
}

// Appends to one shared string while it recurses. The depth is the number of enclosing objects and
// affects only the indentation. Raw text goes out in one piece even in pretty output, so line
// breaks inside it add lines of their own.
void Json::dumpTo(std::string& out, bool pretty, int depth) const {
  if (!is_object_) {
    out += raw_;
    return;
  }
  out += '{';
  bool first = true;
  for (const auto& [key, value] : members_) {
    if (!first) out += ',';
    first = false;
    // Members are indented one level deeper than the line their object starts on: at depth 1 that
    // is (1 + 1) * 2 = 4 spaces.
    if (pretty) out += '\n' + std::string(static_cast<size_t>(depth + 1) * 2, ' ');
    out += '"' + key + "\":";
    value.dumpTo(out, pretty, depth + 1);
  }
  // The closing brace gets its own line only after members, which keeps an empty object as {} in
  // pretty output too.
  if (pretty && !members_.empty()) out += '\n' + std::string(static_cast<size_t>(depth) * 2, ' ');
  out += '}';
}

// Derives the texts from the two numbers alone, so that a row stored in the wrong place shows up
// as a mismatch. Stage 3, row 2 gives side "0", face (2 + 3) % 8 = "5" and "stage 3 row 2". Rows
// from used_rows on keep their index but have an empty message. The sel text is empty in both
// kinds of row, so a test about candidates must set its own.
RowTexts validRow(int stage, int row, int used_rows) {
  RowTexts t;
  t.index = std::to_string(row);
  if (row >= used_rows) {
    t.side = "0";
    t.face = "0";
    return t;
  }
  t.side = std::to_string(row % 2);
  t.face = std::to_string((row + stage) % 8);
  t.mes = "stage " + std::to_string(stage) + " row " + std::to_string(row);
  return t;
}

Json validDocument(int used_rows) {
  Json doc = Json::object();
  for (int s = 0; s < 8; ++s) {
    // The reference stays good while the rows are added, because nothing is added to doc itself
    // until this stage is complete.
    Json& stage = doc.add("Story" + std::to_string(s), Json::object());
    for (int r = 0; r < 256; ++r) {
      const RowTexts t = validRow(s, r, used_rows);
      Json& row = stage.add("element" + std::to_string(r), Json::object());
      row.add("INDEX", Json::str(t.index));
      row.add("SIDE", Json::str(t.side));
      row.add("FACE", Json::str(t.face));
      row.add("MES", Json::str(t.mes));
      row.add("SEL", Json::str(t.sel));
    }
  }
  for (int t = 0; t < 8; ++t)
    doc.add("Title" + std::to_string(t), Json::str("Title " + std::to_string(t)));
  doc.add("ios_store_url", Json::str("https://apps.example.net/ios/store"));
  doc.add("android_store_url", Json::str("https://apps.example.net/android/store"));
  doc.add("ios_review_url", Json::str("https://apps.example.net/ios/review"));
  doc.add("android_review_url", Json::str("https://apps.example.net/android/review"));
  doc.add("local_push_short", Json::str("push short"));
  doc.add("local_push_midium", Json::str("push midium"));
  doc.add("local_push_long", Json::str("push long"));
  doc.add("social_message", Json::str("share <url>"));
  // The numbers are quoted on purpose: the loader refuses a tunable written as a bare JSON number,
  // as one of the broken bodies shows.
  doc.add("android_trap_center_count", Json::str("7"));
  doc.add("android_trap_center_count_rand", Json::str("3"));
  doc.add("android_trap_reflesh_count", Json::str("4"));
  doc.add("android_tarp_time", Json::str("1.25"));
  doc.add("android_interstitial_count", Json::str("12"));
  doc.add("android_review_to_hint", Json::str("0"));
  doc.add("android_review_to_hint_count", Json::str("2"));
  doc.add("android_osusume", Json::str("0"));
  doc.add("android_ignore_banner", Json::str("1"));
  doc.add("android_interstitial_count_from_tapjoy", Json::str("25"));
  doc.add("android_rectangle_from_adgen", Json::str("1"));
  return doc;
}

// The bodies are built anew on each call and some run to megabytes, so calling this once per test
// is enough. A fragment may be just the start or the middle of a message, since the test searches
// for it inside the error.
std::vector<BrokenBody> brokenBodies() {
  // Each call starts from its own valid document, so the change passed in is the only fault and
  // cannot leak into another case.
  auto changed = [](const std::function<void(Json&)>& change) {
    Json doc = validDocument();
    change(doc);
    return doc.dump();
  };
  return {
      {"an empty body", "", "not valid JSON"},
      {"blanks only", " \n\t ", "not valid JSON"},
      {"a body that is an array", "[" + validDocument().dump() + "]",
       "the top level is an array, expected an object"},
      {"a body that is a string", "\"Story0\"", "the top level is a string"},
      {"a document cut short", validDocument().dump().substr(0, 5000), "not valid JSON"},
      {"an escaped quote, which ends the string once its backslash is gone",
       changed([](Json& d) { d["Title3"] = Json::str("say \\\"hi\\\""); }), "not valid JSON"},
      {"a stage lacking element255", changed([](Json& d) { d["Story3"].erase("element255"); }),
       "Story3: \"element255\" is missing"},
      {"a stage whose element255 is written element0255", changed([](Json& d) {
         // The replacement holds a perfectly good row, so only the spelling of its key can make
         // the load fail: 0255 must not be taken for 255.
         d["Story5"].erase("element255");
         d["Story5"].add("element0255", validDocument()["Story5"]["element255"]);
       }),
       "Story5: \"element255\" is missing"},
      {"a missing stage", changed([](Json& d) { d.erase("Story7"); }), "\"Story7\" is missing"},
      {"a stage that is a string", changed([](Json& d) { d["Story2"] = Json::str("rows"); }),
       "\"Story2\" is a string, expected an object"},
      {"a row that is an array",
       changed([](Json& d) { d["Story1"]["element9"] = Json::raw("[]"); }),
       "Story1 element9 is an array, expected an object"},
      {"a row lacking SEL", changed([](Json& d) { d["Story0"]["element200"].erase("SEL"); }),
       "Story0 element200: \"SEL\" is missing"},
      {"a MES that is a number",
       changed([](Json& d) { d["Story4"]["element3"]["MES"] = Json::raw("3"); }),
       "Story4 element3 MES is a number, expected a string or null"},
      {"a FACE that is true",
       changed([](Json& d) { d["Story6"]["element0"]["FACE"] = Json::raw("true"); }),
       "Story6 element0 FACE is true or false"},
      {"a missing title", changed([](Json& d) { d.erase("Title5"); }), "\"Title5\" is missing"},
      {"a title that is an object", changed([](Json& d) { d["Title0"] = Json::object(); }),
       "\"Title0\" is an object"},
      {"a missing text tunable", changed([](Json& d) { d.erase("local_push_midium"); }),
       "\"local_push_midium\" is missing"},
      {"a text tunable that is a number",
       changed([](Json& d) { d["social_message"] = Json::raw("1"); }),
       "\"social_message\" is a number"},
      {"a missing number tunable",
       changed([](Json& d) { d.erase("android_rectangle_from_adgen"); }),
       "\"android_rectangle_from_adgen\" is missing"},
      {"a tunable written as a JSON number",
       changed([](Json& d) { d["android_trap_center_count"] = Json::raw("5"); }),
       "\"android_trap_center_count\" is a number, expected an integer written as a string"},
      {"a number tunable that is null",
       changed([](Json& d) { d["android_osusume"] = Json::raw("null"); }),
       "\"android_osusume\" is null"},
      {"an integer tunable that is not a number",
       changed([](Json& d) { d["android_interstitial_count"] = Json::str("ten"); }),
       "\"android_interstitial_count\": \"ten\" is not an integer"},
      {"an integer tunable past the 32-bit range",
       changed([](Json& d) { d["android_ignore_banner"] = Json::str("2147483648"); }),
       "\"android_ignore_banner\": \"2147483648\" is not an integer"},
      {"an integer tunable with a fraction",
       changed([](Json& d) { d["android_review_to_hint"] = Json::str("1.0"); }),
       "\"android_review_to_hint\": \"1.0\" is not an integer"},
      {"a decimal tunable that is inf",
       changed([](Json& d) { d["android_tarp_time"] = Json::str("inf"); }),
       "\"android_tarp_time\": \"inf\" is not a decimal number"},
      {"a decimal tunable with an exponent",
       changed([](Json& d) { d["android_tarp_time"] = Json::str("1e1"); }),
       "\"android_tarp_time\": \"1e1\" is not a decimal number"},
      {"200,000 opening brackets", std::string(200000, '['), "nest more than 1024 deep"},
      {"an ignored member nested 5,000 deep", changed([](Json& d) {
         // The brackets are balanced, so the body is well-formed JSON and the depth limit alone
         // can refuse it, even though no known member is called "deep".
         d.add("deep", Json::raw(std::string(5000, '[') + std::string(5000, ']')));
       }),
       "nest more than 1024 deep"},
      {"more control characters inside a text than the pre-pass may escape",
       changed([](Json& d) { d["Title1"] = Json::str(std::string(200000, '\x01')); }),
       "too many control characters inside strings"},
      {"a body packed with tiny elements, which would take the parser many times its size",
       changed([](Json& d) {
         // Makes 2 << 20 = 2,097,152 zeros and a last one to close the array, at about two bytes
         // each, so roughly 4 MiB of text holds over two million elements.
         std::string zeros = "[";
         for (int i = 0; i < (2 << 20); ++i) zeros += "0,";
         d.add("numbers", Json::raw(zeros + "0]"));
       }),
       "too many JSON elements"},
      // Each kind of text member over its cap.
      {"a message longer than a row can show",
       changed([](Json& d) { d["Story2"]["element4"]["MES"] = Json::str(std::string(1001, 'm')); }),
       "Story2 element4 MES: 1001 bytes, more than the 1000 characters a message may hold"},
      {"a candidate longer than a reply button can show", changed([](Json& d) {
         // The first candidate is short and valid, so the message has to count past the comma and
         // name candidate 2.
         d["Story0"]["element3"]["SEL"] = Json::str("yes," + std::string(201, 'c'));
       }),
       "Story0 element3 SEL: candidate 2: 201 bytes, more than the 200 characters a candidate"},
      {"a candidate list longer than four candidates can be", changed([](Json& d) {
         // Commas alone make every candidate empty and therefore within its own cap, which leaves
         // the cap on the whole list as the one that is exceeded.
         std::string sel;
         for (int i = 0; i < 1001; ++i) sel += ',';
         d["Story0"]["element3"]["SEL"] = Json::str(sel);
       }),
       "Story0 element3 SEL: 1001 bytes, more than the 1000 characters a candidate list"},
      {"a FACE longer than any number", changed([](Json& d) {
         d["Story7"]["element255"]["FACE"] = Json::str(std::string(33, '1'));
       }),
       "Story7 element255 FACE: 33 bytes, more than the 32 characters a number column"},
      {"a title longer than a stage button can show",
       changed([](Json& d) { d["Title3"] = Json::str(std::string(101, 't')); }),
       "\"Title3\": 101 bytes, more than the 100 characters a title may hold"},
      {"a link longer than a browser takes", changed([](Json& d) {
         // The prefix is 20 bytes long, so the link comes to 20 + 2000 = 2020 bytes, the number in
         // the message.
         d["ios_review_url"] = Json::str("https://example.com/" + std::string(2000, 'x'));
       }),
       "\"ios_review_url\": 2020 bytes, more than the 2000 characters a link may hold"},
      {"a notification text longer than a notification shows",
       changed([](Json& d) { d["local_push_long"] = Json::str(std::string(501, 'n')); }),
       "\"local_push_long\": 501 bytes, more than the 500 characters a notification text"},
      {"a share message past its cap",
       changed([](Json& d) { d["social_message"] = Json::str(std::string(1001, 's')); }),
       "\"social_message\": 1001 bytes, more than the 1000 characters the share message"},
      {"a decimal tunable with a comma",
       changed([](Json& d) { d["android_tarp_time"] = Json::str("0,5"); }),
       "\"android_tarp_time\": \"0,5\" is not a decimal number"},
  };
}

}  // namespace kaiwa::game::testing
