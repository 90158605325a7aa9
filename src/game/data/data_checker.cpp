/*
 * Turns a data file into a list of findings and writes them as text lines or as JSON. runCheck
 * reads the file under a size limit and hands the text to a Checker, which parses it and walks the
 * top level, the stages, their rows and their columns. The cells read from a stage are kept, and
 * once its rows are all read they are used to work out what the play scene would do with them.
 * Findings collect in one list in the order of that walk. Only a parse failure or a top level that
 * is not an object ends the walk early.
 */
#include "game/data/data_checker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "engine/core/file_io.h"
#include "engine/core/json.h"
#include "engine/text/utf8.h"
#include "game/data/candidates.h"
#include "game/data/data_format.h"
#include "game/data/data_json.h"
#include "game/data/data_text.h"
#include "game/data/number_parse.h"
#include "game/data/text_caps.h"

namespace kaiwa::game {

namespace {

// The longest centre popup delay the checker lets pass without a word, in seconds.
constexpr float kLongestTrapTime = 10.0f;

namespace df = data_format;
using simdjson::dom::element;
using Kind = simdjson::dom::element_type;

std::string rowName(int row) {
  return "element" + std::to_string(row);
}

// What the loader got for one string member; Unreadable is the wrong kind, or over its cap.
struct Cell {
  // By the time checkPlay looks at a cell, the fault behind Missing or Unreadable is already
  // reported, so those two are passed over there. Null and Text do load, and are judged by what
  // they mean in play.
  enum class State { Missing, Unreadable, Null, Text };
  State state = State::Missing;
  // A view into the document held by the Checker's parser, so it lasts only until that parser
  // parses again or is destroyed.
  std::string_view text;

  bool isText() const { return state == State::Text; }
  // Null is deliberately not counted as empty: a row whose MES is null is in use, one whose MES is
  // "" is not.
  bool isEmptyText() const { return isText() && text.empty(); }
};

// Serves a single check: run moves the findings out at its end. It keeps references to the face
// list and the fit check, so both must outlive it.
class Checker {
 public:
  Checker(const std::vector<std::string>& faces, const MessageFitCheck& message_fit)
      : faces_(faces), message_fit_(message_fit) {}

  std::vector<Finding> run(std::string_view original) {
    element root;
    {
      // This copy may end with its block because the parsed elements refer to storage inside
      // parser_, not to the text that was parsed.
      const PrePassedText text(original);
      if (std::optional<JsonFailure> failure = parseDataJson(parser_, text, original, root)) {
        Finding f;
        f.message = failure->what + ": " + failure->detail;
        if (failure->located) {
          f.line = failure->position.line;
          f.col = failure->position.column;
        }
        findings_.push_back(std::move(f));
        return std::move(findings_);
      }
    }
    if (root.type() != Kind::OBJECT) {
      add({}, {}, {},
          std::string("the top level is ") + jsonKindName(root.type()) + ", expected an object");
      return std::move(findings_);
    }
    // value_unsafe reads the object without an error check, so it depends on the type test just
    // above. The same pairing is used wherever value_unsafe appears below.
    checkTopLevel(root.get_object().value_unsafe());
    return std::move(findings_);
  }

 private:
  void add(std::string stage, std::string row, std::string column, std::string message) {
    findings_.push_back({std::move(stage), std::move(row), std::move(column), std::move(message)});
  }

  // Reports every key that occurs more than once, at its first occurrence's place in the
  // object; `where` fills in stage and row for the finding.
  template <typename Where>
  void reportDuplicates(const simdjson::dom::object& object, Where where) {
    std::vector<std::string_view> keys;
    for (auto field : object) keys.push_back(field.key);
    std::vector<std::string_view> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    // Equal keys become neighbours once sorted, so an object without repeats leaves here and the
    // map is never built. The unsorted list is still needed afterwards for the order of the
    // reports.
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) return;
    std::unordered_map<std::string_view, int> counts;
    std::vector<std::string_view> order;
    // A key joins the list when its count reaches 2, so it is reported once however often it
    // occurs. The keys a, b, b, a, a give b with 2 times and then a with 3, since the totals are
    // read only after the pass is complete.
    for (std::string_view key : keys)
      if (++counts[key] == 2) order.push_back(key);
    for (std::string_view key : order)
      where(key, "appears " + std::to_string(counts[key]) + " times; the first one counts");
  }

  // Sorts the members into slots first, so the findings come out in a fixed order whatever the
  // order in the file. A key with a negative slot is passed over here, though a repeat of it is
  // still reported.
  void checkTopLevel(const simdjson::dom::object& root) {
    std::array<std::optional<element>, df::kSlotCount> slots;
    for (auto field : root) {
      const int slot = df::topLevelSlot(field.key);
      // The slot is filled only while it is empty, which is how the first of several equal keys
      // wins. Rows, columns and hints below follow the same rule.
      if (slot >= 0 && !slots[static_cast<size_t>(slot)])
        slots[static_cast<size_t>(slot)] = field.value;
    }
    reportDuplicates(root, [&](std::string_view key, std::string message) {
      const int slot = df::topLevelSlot(key);
      // A repeated story key is named in the finding's stage field and any other key in its column
      // field, matching where the other findings about that key put it.
      if (slot >= df::kSlotStory && slot < df::kSlotStory + df::kStages)
        add(std::string(key), {}, {}, std::move(message));
      else
        add({}, {}, std::string(key), std::move(message));
    });

    for (int stage = 0; stage < df::kStages; ++stage) {
      const auto& value = slots[static_cast<size_t>(df::kSlotStory + stage)];
      const std::string key(df::slotKey(df::kSlotStory + stage));
      if (!value)
        add(key, {}, {}, "missing");
      else if (value->type() != Kind::OBJECT)
        add(key, {}, {}, std::string("is ") + jsonKindName(value->type()) + ", expected an object");
      else
        checkStage(key, value->get_object().value_unsafe());
    }
    for (int title = 0; title < df::kStages; ++title) {
      const int slot = df::kSlotTitle + title;
      // readText reports a title that is missing, too long or of the wrong kind. Null and "" get
      // through it because they load, so the two tests below add what they would do to the button.
      Cell cell = readText(slots[static_cast<size_t>(slot)], {}, {}, std::string(df::slotKey(slot)),
                           kTitleCap);
      if (cell.state == Cell::State::Null)
        add({}, {}, std::string(df::slotKey(slot)), "is null: the stage button has no caption");
      else if (cell.isEmptyText())
        add({}, {}, std::string(df::slotKey(slot)), "is empty: the stage button has no caption");
    }
    for (size_t t = 0; t < df::kTextTunables.size(); ++t) {
      const int slot = df::kSlotText + static_cast<int>(t);
      // The returned cell is dropped because only the reports matter here: for these texts null
      // and "" are both accepted.
      readText(slots[static_cast<size_t>(slot)], {}, {}, std::string(df::slotKey(slot)),
               df::kTextTunables[t].cap);
    }
    for (size_t t = 0; t < df::kNumberTunables.size(); ++t) {
      const int slot = df::kSlotNumber + static_cast<int>(t);
      checkNumber(df::kNumberTunables[t], slots[static_cast<size_t>(slot)]);
    }
    for (int stage = 0; stage < df::kStages; ++stage) {
      const auto& contact = slots[static_cast<size_t>(df::kSlotContact + stage)];
      // An empty slot is no finding here, unlike for the titles and tunables, because contact and
      // thanks texts are optional.
      if (contact)
        checkOptionalText(*contact, {}, {}, std::string(df::slotKey(df::kSlotContact + stage)),
                          kContactCap);
      const auto& thanks = slots[static_cast<size_t>(df::kSlotThanks + stage)];
      if (thanks)
        checkOptionalText(*thanks, {}, {}, std::string(df::slotKey(df::kSlotThanks + stage)),
                          kThanksCap);
    }
  }

  // An optional member of the wrong kind is left out by the loader: the game shows its
  // template's words instead.
  void checkOptionalText(element value, const std::string& stage, const std::string& row,
                         const std::string& column, const TextCap& cap) {
    std::string_view text;
    // get_string() yields an error code, so the negation means the member is a string. One within
    // its cap returns without a finding.
    if (!value.get_string().get(text)) {
      if (std::optional<std::string> problem = overCap(cap, text))
        add(stage, row, column, *problem + " (the game leaves it out)");
      return;
    }
    // Null is an accepted way to leave an optional text out, so it passes silently.
    if (value.type() == Kind::NULL_VALUE) return;
    add(stage, row, column,
        std::string("is ") + jsonKindName(value.type()) +
            ", expected a string or null (the game leaves it out)");
  }

  // Reads a member the way the loader stores a text, reporting what would fail the load. A
  // text over its cap fails the load too, and reads as not readable, so nothing after this
  // looks at it (nor lays it out).
  Cell readText(const std::optional<element>& value, const std::string& stage,
                const std::string& row, const std::string& column, const TextCap& cap,
                bool candidates = false) {
    Cell cell;
    if (!value) {
      add(stage, row, column, "missing");
    } else if (value->type() == Kind::STRING) {
      cell.text = value->get_string().value_unsafe();
      // For a SEL text the `cap` argument is not used: candidatesOverCap measures it instead.
      std::optional<std::string> problem =
          candidates ? candidatesOverCap(cell.text) : overCap(cap, cell.text);
      if (problem) {
        cell.state = Cell::State::Unreadable;
        cell.text = {};
        add(stage, row, column, *problem + "; the game refuses the file");
      } else {
        cell.state = Cell::State::Text;
      }
    } else if (value->type() == Kind::NULL_VALUE) {
      cell.state = Cell::State::Null;
    } else {
      cell.state = Cell::State::Unreadable;
      add(stage, row, column,
          std::string("is ") + jsonKindName(value->type()) + ", expected a string or null");
    }
    return cell;
  }

  // Numbers are expected as JSON strings: "10" is parsed, while a bare 10 is reported as the wrong
  // kind. Text that is a string but not a number of the tunable's own kind gets a separate
  // message.
  void checkNumber(const df::NumberTunable& tunable, const std::optional<element>& value) {
    const std::string key(tunable.key);
    const bool integer = tunable.kind == df::NumberKind::Integer;
    const std::string wanted = integer ? "an integer" : "a decimal number";
    if (!value) {
      add({}, {}, key, "missing");
    } else if (value->type() == Kind::NULL_VALUE) {
      add({}, {}, key, "is null, expected " + wanted + " written as a string");
    } else if (value->type() != Kind::STRING) {
      add({}, {}, key,
          std::string("is ") + jsonKindName(value->type()) + ", expected " + wanted +
              " written as a string");
    } else {
      std::string_view text = value->get_string().value_unsafe();
      const bool parses = integer ? parseInt32(text).has_value() : parseFloat32(text).has_value();
      // The order of these branches matters: the delay test dereferences a parse result, so text
      // that does not parse must have left by the first branch. A delay of "10" passes and "10.5"
      // is reported.
      if (!parses)
        add({}, {}, key,
            kaiwa::quotedExcerpt(text) +
                (integer ? " is not an integer in the 32-bit range" : " is not a decimal number"));
      // The game takes no input from the centre popup's decision until it is shown and closed,
      // so a long delay freezes the game with nothing on screen to press.
      else if (tunable.decimal == &DataCode::TRAP_TIME && *parseFloat32(text) > kLongestTrapTime)
        add({}, {}, key,
            kaiwa::quotedExcerpt(text) +
                " holds the game still for that many seconds before each centre popup shows (at "
                "most " +
                std::to_string(static_cast<int>(kLongestTrapTime)) + " is expected)");
    }
  }

  // Reads the rows into a grid of cells, reporting load faults on the way, then passes the whole
  // grid to checkPlay. The play rules need rows after the current one, so they cannot be checked
  // inside this loop.
  void checkStage(const std::string& stage, const simdjson::dom::object& object) {
    std::array<std::optional<element>, df::kRows> rows;
    for (auto field : object) {
      const int row = df::elementRow(field.key);
      if (row >= 0 && !rows[static_cast<size_t>(row)]) rows[static_cast<size_t>(row)] = field.value;
    }
    reportDuplicates(object, [&](std::string_view key, std::string message) {
      add(stage, std::string(key), {}, std::move(message));
    });

    std::array<std::array<Cell, df::kColumns>, df::kRows> cells;
    std::vector<int> hinted;  // rows with a hint the game would show
    for (int row = 0; row < df::kRows; ++row) {
      const auto& value = rows[static_cast<size_t>(row)];
      const std::string name = rowName(row);
      auto& row_cells = cells[static_cast<size_t>(row)];
      if (!value) {
        add(stage, name, {}, "missing");
        // The row's cells keep their initial Missing state, so checkPlay treats its MES as
        // unreadable rather than empty and does not report a gap on top of this finding.
        continue;
      }
      if (value->type() != Kind::OBJECT) {
        add(stage, name, {},
            std::string("is ") + jsonKindName(value->type()) + ", expected an object");
        continue;
      }
      const simdjson::dom::object row_object = value->get_object().value_unsafe();
      std::array<std::optional<element>, df::kColumns> columns;
      std::optional<element> hint;
      for (auto field : row_object) {
        // The hint is held apart from the columns because it is optional: going through readText,
        // a row without one would be reported as missing it.
        if (field.key == df::kHintKey && !hint) hint = field.value;
        const int column = df::columnOf(field.key);
        if (column >= 0 && !columns[static_cast<size_t>(column)])
          columns[static_cast<size_t>(column)] = field.value;
      }
      reportDuplicates(row_object, [&](std::string_view key, std::string message) {
        add(stage, name, std::string(key), std::move(message));
      });
      // The last argument is true only for SEL, whose length is judged by candidates rather than
      // by the column's cap.
      for (int column = 0; column < df::kColumns; ++column)
        row_cells[static_cast<size_t>(column)] =
            readText(columns[static_cast<size_t>(column)], stage, name,
                     std::string(df::kColumnKeys[static_cast<size_t>(column)]), columnCap(column),
                     column == DataCode::COLUMN_SEL);
      if (hint) {
        checkOptionalText(*hint, stage, name, std::string(df::kHintKey), kHintCap);
        if (hint->type() == Kind::STRING) hinted.push_back(row);
      }
    }
    checkPlay(stage, cells, hinted);
  }

  using StageCells = std::array<std::array<Cell, df::kColumns>, df::kRows>;

  static const Cell& cellOf(const StageCells& cells, int row, int column) {
    return cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
  }

  // What the play scene makes of the rows: it plays as many rows from row 0 as there are rows
  // whose MES is not the empty text, and reads SIDE, FACE and SEL of exactly those.
  void checkPlay(const std::string& stage, const StageCells& cells,
                 const std::vector<int>& hinted) {
    // A row whose MES could not be read (already reported: the load fails) takes the part
    // that fits around it, so one fault does not also show up as a gap: it counts as in use
    // when a readable row after it is.
    std::array<bool, df::kRows> in_use{};
    bool later_in_use = false;
    // Goes from the last row upwards because an unreadable row takes its state from the readable
    // rows after it. With MES as text, unreadable, text, "" on the last four rows, they come out
    // as in use, in use, in use, not in use.
    for (int row = df::kRows - 1; row >= 0; --row) {
      const Cell& mes = cellOf(cells, row, DataCode::COLUMN_MES);
      const bool readable = mes.isText() || mes.state == Cell::State::Null;
      in_use[static_cast<size_t>(row)] = readable ? !mes.isEmptyText() : later_in_use;
      // Only readable rows may set this, so a run of unreadable rows at the end counts as not in
      // use.
      if (readable) later_in_use = later_in_use || in_use[static_cast<size_t>(row)];
    }
    auto inUse = [&](int row) { return in_use[static_cast<size_t>(row)]; };
    // This is a count of rows in use, not the index of the last one; the two differ as soon as
    // there is a gap.
    int played = 0;
    for (int row = 0; row < df::kRows; ++row)
      if (inUse(row)) ++played;
    if (played == 0) {
      add(stage, {}, {}, "no row in use: every MES is empty");
      return;
    }
    // Each run of empty rows is reported once, at its first row, and only if a used row follows;
    // empty rows up to the end are a normal ending. If just rows 0, 1 and 4 are in use, the
    // finding is placed on element2, names element4 and says the stage plays element0..element2,
    // because three rows are counted.
    for (int row = 0; row < df::kRows;) {
      if (inUse(row)) {
        ++row;
        continue;
      }
      const int gap = row;
      while (row < df::kRows && !inUse(row)) ++row;
      if (row < df::kRows)
        add(stage, rowName(gap), "MES",
            "empty, but " + rowName(row) +
                " after it is in use: rows in use must run from element0 without a gap (the "
                "stage plays element0.." +
                rowName(played - 1) + ")");
    }

    std::vector<bool> question(static_cast<size_t>(played), false);
    // Covers the first `played` rows even when there is a gap, as the game does. An empty row
    // inside that range is therefore checked, and a used row beyond it is not.
    for (int row = 0; row < played; ++row) {
      const std::string name = rowName(row);
      const Cell& mes = cellOf(cells, row, DataCode::COLUMN_MES);
      if (mes.state == Cell::State::Null)
        add(stage, name, "MES", "is null: the row counts as in use but shows no message");
      std::optional<int32_t> side =
          checkInteger(stage, name, "SIDE", cellOf(cells, row, DataCode::COLUMN_SIDE));
      // A SIDE without a usable value is measured as 0, the value the game reads for null or for
      // text that is not an integer.
      checkMessageFits(stage, name, side.value_or(0) != 0, mes);
      std::optional<int32_t> face =
          checkInteger(stage, name, "FACE", cellOf(cells, row, DataCode::COLUMN_FACE));
      // A FACE that gave no number has its own finding already and is not held against the picture
      // list. With 8 pictures, 7 passes and 8 is reported.
      if (face && (*face < 0 || static_cast<size_t>(*face) >= faces_.size()))
        add(stage, name, "FACE", std::to_string(*face) + " has no face picture " + faceRange());
      const Cell& sel = cellOf(cells, row, DataCode::COLUMN_SEL);
      if (sel.state == Cell::State::Null)
        add(stage, name, "SEL", "is null; an ordinary row has the empty text \"\"");
      // A SEL that is null, missing or unreadable does not make a question, so its row gets no
      // findings about candidates or about never being asked.
      question[static_cast<size_t>(row)] = sel.isText() && !sel.text.empty();
    }

    const std::vector<bool> asked = askedQuestions(question);
    for (int row : hinted) {
      // The range test has to come first: `asked` and `question` have entries only for the played
      // rows, while a hint may sit on any row.
      if (row < played && asked[static_cast<size_t>(row)]) continue;
      add(stage, rowName(row), std::string(df::kHintKey),
          row < played && question[static_cast<size_t>(row)]
              ? "the question of this row is never asked, so its hint never shows"
              : "this row asks nothing, so its hint never shows");
    }
    for (int row = 0; row < played; ++row) {
      if (!question[static_cast<size_t>(row)]) continue;
      const std::string name = rowName(row);
      if (asked[static_cast<size_t>(row)]) {
        // The candidates are checked only for a question the player can reach; the others get just
        // the reason why they are never asked.
        checkCandidates(stage, name, cellOf(cells, row, DataCode::COLUMN_SEL).text);
      } else if (row < 2) {
        // The first press reveals row 1 and looks at row 2, so the replay never considers rows 0
        // and 1.
        add(stage, name, "SEL",
            "a question here is never asked: the first question can be on element2");
      } else if (row == played - 1) {
        add(stage, name, "SEL", "a question on the last row is never asked");
      } else {
        // Only one cause is left here. The replay looks at each row from 2 up to the one before
        // the last, except the row right after a question it has just asked, so row - 1 is that
        // question.
        add(stage, name, "SEL",
            "a question right after another question (" + rowName(row - 1) + ") is never asked");
      }
    }
  }

  // Replays the next button over the played rows: a press reveals the next row and opens the
  // question of the row after it, unless that is the last row; the answer reveals the question
  // row itself without looking further ahead.
  static std::vector<bool> askedQuestions(const std::vector<bool>& question) {
    // With 7 rows and questions on 2, 3 and 5, the first press reaches row 1 and asks 2, and the
    // answer moves to row 2. The next press reaches row 3 and looks at 4, so 3 is never asked. The
    // press after it reaches row 4 and asks 5.
    const int played = static_cast<int>(question.size());
    std::vector<bool> asked(question.size(), false);
    for (int step = 0; step < played - 1;) {
      ++step;
      const int q = step + 1;
      if (q < played - 1 && question[static_cast<size_t>(q)]) {
        asked[static_cast<size_t>(q)] = true;
        // The answer reveals row q, so step becomes q; the next press then looks at q + 2 and
        // passes over q + 1.
        ++step;
      }
    }
    return asked;
  }

  void checkCandidates(const std::string& stage, const std::string& row, std::string_view sel) {
    const std::vector<std::string> candidates = splitCandidates(sel);
    const size_t n = candidates.size();
    // n is at least 1, because splitCandidates returns one piece even for text without a comma. A
    // wrong count ends the check here, so the single candidates are not reported as well.
    if (n < 2 || n > 4) {
      add(stage, row, "SEL",
          std::to_string(n) + (n == 1 ? " candidate" : " candidates") +
              ": a question needs 2 to 4, separated by \",\"");
      return;
    }
    for (size_t i = 0; i < n; ++i) {
      // A candidate made only of blanks or line breaks counts as empty: "a,<BR>" splits into "a"
      // and a line feed, and candidate 2 is reported. The numbers in the message start at 1.
      if (candidates[i].find_first_not_of(" \t\r\n") == std::string::npos)
        add(stage, row, "SEL", "candidate " + std::to_string(i + 1) + " is empty");
    }
  }

  // Gives no value for null, missing, unreadable or non-integer cells alike, so a caller can skip
  // its further tests without knowing which it was.
  std::optional<int32_t> checkInteger(const std::string& stage, const std::string& row,
                                      const char* column, const Cell& cell) {
    if (cell.state == Cell::State::Null) {
      add(stage, row, column, "is null, expected an integer (the game reads 0)");
      return std::nullopt;
    }
    if (!cell.isText()) return std::nullopt;  // already reported as a load failure
    std::optional<int32_t> value = parseInt32(cell.text);
    if (!value)
      add(stage, row, column,
          kaiwa::quotedExcerpt(cell.text) + " is not an integer (the game reads 0)");
    return value;
  }

  // A message too long for its bubble even at the smallest size runs into the row below.
  void checkMessageFits(const std::string& stage, const std::string& row, bool right,
                        const Cell& mes) {
    // Without a fit check from the caller the message size is simply not judged. A null or
    // unreadable MES has no text to measure.
    if (!message_fit_ || !mes.isText()) return;
    if (std::optional<std::string> problem = message_fit_(right, mes.text))
      add(stage, row, "MES", kaiwa::quotedExcerpt(mes.text) + " is " + *problem);
  }

  std::string faceRange() const {
    if (faces_.empty()) return "(there are no face pictures)";
    return "(0.." + std::to_string(faces_.size() - 1) + " exist)";
  }

  const std::vector<std::string>& faces_;
  const MessageFitCheck& message_fit_;
  // Owns the document that every element and every Cell's text points into, so it must not parse
  // anything else while a check is under way.
  simdjson::dom::parser parser_;
  std::vector<Finding> findings_;
};

std::string tooLarge(size_t max_bytes) {
  return "larger than " + std::to_string(max_bytes) +
         " bytes, the most the game fetches (the setting fetch_max_body_bytes)";
}

// Empty on success, else why the file was not read. Only a regular file is read, and at most
// `max_bytes` of it: a device or a pipe could give bytes for ever or none at all, and the game
// never takes a larger body either. Opened without blocking, so a pipe with no writer is
// refused rather than waited on.
std::string readDataFile(const std::string& path, size_t max_bytes, std::string& content) {
  // O_NOCTTY keeps a path that names a terminal from making it the controlling terminal of the
  // process.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  // Closes the descriptor on every return below. It comes after the test for a failed open, so it
  // never holds a negative descriptor, and an error text is built from errno before the close can
  // change it.
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat status {};
  // Asks about the open descriptor, not the path, so the kind and size belong to the very file
  // that is read even if the path is replaced meanwhile.
  if (::fstat(fd, &status) != 0) return std::strerror(errno);
  if (!S_ISREG(status.st_mode))
    return std::string("not a regular file (") + kaiwa::fileKindName(status.st_mode) + ")";
  if (static_cast<unsigned long long>(status.st_size) > max_bytes) return tooLarge(max_bytes);
  // The size is known, so the text is read into room made once: growing by doubling would
  // for a moment hold the file twice over.
  content.reserve(static_cast<size_t>(status.st_size) + 1);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A signal can interrupt the read before any byte arrives; that is not a failure, so the
      // read is tried again.
      if (errno == EINTR) continue;
      return std::strerror(errno);
    }
    if (n == 0) break;
    // The limit is tested again because the file may have grown since its size was taken. With a
    // limit of 100 and 60 bytes held, a block of 50 is refused as more than the 40 left.
    // Subtracting avoids an overflowing sum, but `content` must come in empty, since its length
    // counts against the limit.
    if (static_cast<size_t>(n) > max_bytes - content.size()) return tooLarge(max_bytes);
    content.append(buffer, static_cast<size_t>(n));
  }
  return {};
}

}  // namespace

std::vector<Finding> checkDataFile(std::string_view text,
                                   const std::vector<std::string>& face_pictures,
                                   const MessageFitCheck& message_fit) {
  Checker checker(face_pictures, message_fit);
  return checker.run(text);
}

std::string formatFinding(const Finding& finding) {
  std::string line;
  if (finding.line > 0)
    line +=
        "line " + std::to_string(finding.line) + ", column " + std::to_string(finding.col) + ": ";
  std::string where;
  // Joins only the parts that are set, so a finding on a whole stage reads "Story3: ..." and one
  // on a title reads "Title2: ...", without stray spaces.
  for (const std::string* part : {&finding.stage, &finding.row, &finding.column}) {
    if (part->empty()) continue;
    if (!where.empty()) where += ' ';
    where += *part;
  }
  if (!where.empty()) line += where + ": ";
  line += finding.message;
  return line;
}

std::string findingsToJson(const std::vector<Finding>& findings) {
  std::string out = "[";
  for (size_t i = 0; i < findings.size(); ++i) {
    const Finding& f = findings[i];
    out += i == 0 ? "\n  {" : ",\n  {";
    out += "\"stage\": ";
    appendJsonString(out, f.stage);
    out += ", \"row\": ";
    appendJsonString(out, f.row);
    out += ", \"column\": ";
    appendJsonString(out, f.column);
    out += ", \"message\": ";
    appendJsonString(out, f.message);
    out += ", \"line\": " + std::to_string(f.line) + ", \"col\": " + std::to_string(f.col) + "}";
  }
  // An empty list comes out as "[]" on one line; otherwise the closing bracket gets a line of its
  // own after the last object.
  out += findings.empty() ? "]\n" : "\n]\n";
  return out;
}

// Gives other files access to the reader, which is local to this one. On failure `content` may
// already hold part of the file, so look at the returned text first.
std::string readCheckedFile(const std::string& path, size_t max_bytes, std::string& content) {
  return readDataFile(path, max_bytes, content);
}

int runCheck(const std::string& path, const std::vector<std::string>& faces, bool json,
             size_t max_bytes, std::ostream& out, const MessageFitCheck& message_fit) {
  std::string content;
  std::string error = readDataFile(path, max_bytes, content);
  if (!error.empty()) {
    // An unreadable file is reported as an ordinary finding with no place, so a reader of the JSON
    // gets an array in this case too and can tell it apart by the return value 2.
    Finding f;
    f.message = "cannot read " + path + ": " + error;
    if (json)
      out << findingsToJson({f});
    else
      out << formatFinding(f) << '\n';
    return 2;
  }
  const std::vector<Finding> findings = checkDataFile(content, faces, message_fit);
  if (json) {
    out << findingsToJson(findings);
  } else {
    for (const Finding& f : findings) out << formatFinding(f) << '\n';
  }
  return findings.empty() ? 0 : 1;
}

}  // namespace kaiwa::game
