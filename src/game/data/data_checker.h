#pragma once
// The author's check of a data file (`kaiwa check FILE`). It reads the file exactly as the
// loader does (same pre-pass, same JSON reader, same member rules and text caps) but does not
// stop at the first fault, and goes on to what would load yet break or confuse play: rows in
// use that do not run from row 0 without a gap, SIDE or FACE that are not integers, a FACE
// with no face picture, questions with too few, too many or empty candidates, questions that
// can never be asked, number tunables that do not parse, a centre popup delay that freezes the
// game for long, empty titles, and keys written twice (the first one counts, which is rarely
// what an author editing the second one expects).

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kaiwa::game {

struct Finding {
  std::string stage;   // "Story3"; empty for findings outside the stages
  std::string row;     // "element12"; empty when not about one row
  std::string column;  // "FACE", or a top-level key such as "Title2" or "android_osusume"
  std::string message;
  int line = 0;  // 1-based place in the file, known only for JSON syntax errors; 0 otherwise
  int col = 0;
};

// Why a played row's message does not fit its bubble, or nothing when it fits; `right` is
// the row's side (SIDE not 0). The checker knows no layout: the caller brings it.
using MessageFitCheck = std::function<std::optional<std::string>(bool right, std::string_view)>;

// `face_pictures` is the face-picture list of the main scene: FACE must index into it.
std::vector<Finding> checkDataFile(std::string_view text,
                                   const std::vector<std::string>& face_pictures,
                                   const MessageFitCheck& message_fit = {});

// One line, e.g. "Story3 element12 FACE: 9 has no face picture (0..7 exist)".
std::string formatFinding(const Finding& finding);
// A JSON array of objects with the members stage, row, column, message, line, col.
std::string findingsToJson(const std::vector<Finding>& findings);

// Checks the file at `path` and writes one line per finding (or the JSON array) to `out`.
// Returns 0 when there is nothing to report, 1 with findings, 2 when the file cannot be read:
// it is missing, not a regular file (a device, a pipe, a directory), or larger than
// `max_bytes`, the cap the game puts on the body it fetches.
int runCheck(const std::string& path, const std::vector<std::string>& faces, bool json,
             size_t max_bytes, std::ostream& out, const MessageFitCheck& message_fit = {});

// Reads the file at `path` as the check does (a regular file, at most `max_bytes`); empty on
// success, else why not.
std::string readCheckedFile(const std::string& path, size_t max_bytes, std::string& content);

}  // namespace kaiwa::game
