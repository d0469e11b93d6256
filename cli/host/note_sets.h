// The note sets of a configuration as the library sees them: each listed file with the code its
// summary record gives it, the library's list of the sets (VxNoteSets), and the making of a new
// set (VxCreateNoteSet).
#ifndef VELLIX_CLI_HOST_NOTE_SETS_H
#define VELLIX_CLI_HOST_NOTE_SETS_H

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vellixdb/vellixdb.h"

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

// Gives the listed set name the code, keeping the rest of its summary record (a file without one
// gets that of a set of the user's); true when the summary read back gives the code.
bool SetNoteSetCode(std::string_view name, std::string_view code);

// A note set as VxNoteSets gives it.
struct LibraryNoteSet {
  std::string name, code, path;  // code "" when it has none or is not open
  std::uint16_t state = 0;       // a VxNoteSetState
  std::uint16_t flags = 0;       // VxNoteSetFlag bits
  std::uint32_t notes = 0;       // with VX_SETS_COUNT_NOTES
};

// VxNoteSets(options): the open sets, then the listed ones that are not open; nullopt when the
// library failed (it has shown why).
std::optional<std::vector<LibraryNoteSet>> ListNoteSets(std::uint32_t options);

// What VxCreateNoteSet did (a VxSetCreation) and the set's code.
struct NewNoteSet {
  std::uint16_t result = VX_SET_NOT_MADE;
  std::string code;
};

// VxCreateNoteSet for name, with code or one the library gives; VX_SET_NOT_MADE when the library
// refused or failed (it has shown why).
NewNoteSet MakeNoteSet(std::string_view name, const std::optional<std::string>& code);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_NOTE_SETS_H
