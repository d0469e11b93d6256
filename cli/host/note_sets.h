// The note sets of a configuration as the library sees them: each listed file with the code its
// summary record gives it, and the making of a new set.
#ifndef VELLIX_CLI_HOST_NOTE_SETS_H
#define VELLIX_CLI_HOST_NOTE_SETS_H

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellix::cli {

// A request names its note set by this many characters.
inline constexpr std::size_t kCodeLength = 3;

// The code a summary text gives its file: the characters between its first and second "~";
// nullopt when it has no second "~".
std::optional<std::string> SummaryCode(std::string_view summary);

struct NoteSetSummary {
  std::string name;
  std::optional<std::string> code;  // nullopt: the file has no summary record, or one without code
  // A request reaches the set: its code has three characters and no set listed before has it.
  bool reachable = false;
  bool locked = false;  // another program keeps its file locked: its code is not known
};

// Whether another program keeps the set of that name locked, as far as is known now.
using LockedSetTest = std::function<bool(const std::string& name)>;

// Each name of the list with its code, read with GETSUMMARY (which works on open and closed files
// alike). A name that locked names comes back locked: unread when it did before (GETSUMMARY would
// wait for the lock again), and after a read that found the lock. Call only after INITDATABASE,
// which has dropped the names whose files are gone: GETSUMMARY makes a file that does not exist.
std::vector<NoteSetSummary> ReadNoteSetSummaries(const std::vector<std::string>& names,
                                                 const LockedSetTest& locked);

// CREATNOTEFILE for name (which the library upper-cases in a copy of its own) and the code of the
// new file read back from its summary; nullopt when it failed (the library has shown why).
std::optional<std::string> CreateNoteFile(std::string_view name);

// Gives the listed set name the code, keeping the rest of its summary record (a file without one
// gets that of a set of the user's); true when the summary read back gives the code.
bool SetNoteSetCode(std::string_view name, std::string_view code);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_NOTE_SETS_H
