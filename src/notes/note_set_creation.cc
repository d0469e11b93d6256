// Making a note set and listing it, as one step under the configuration's lock.
#include "notes/note_set_creation.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "notefile/failure_report.h"
#include "notes/note_file_list.h"
#include "notes/note_set_configuration.h"
#include "notes/temporary_entry.h"
#include "platform/configuration_entries.h"
#include "platform/file_exists.h"
#include "platform/locked_file_update.h"
#include "platform/profile_file.h"

namespace vellix {
namespace {

constexpr std::size_t kNewCodeLength = 3;

bool IsCodeCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool IsTaken(const std::string& code, const std::vector<std::string>& taken) {
  return std::any_of(taken.begin(), taken.end(),
                     [&](const std::string& other) { return UpperCased(other) == code; });
}

// Why name cannot stand in the NotesToView value as it is; nullopt when it can. A comma would split
// it, blanks around it are lost when the value is read, a line end would end the value.
std::optional<std::string_view> ListedNameProblem(std::string_view name) {
  if (name.find(',') != std::string_view::npos) return "holds a comma, which separates the names";
  if (name.find_first_of("\r\n") != std::string_view::npos) return "holds a line end";
  constexpr std::string_view kBlanks = " \t";
  if (kBlanks.find(name.front()) != std::string_view::npos ||
      kBlanks.find(name.back()) != std::string_view::npos) {
    return "starts or ends with a blank, which a read of the list drops";
  }
  return std::nullopt;
}

Status Refused(const std::string& text) {
  return ReportFailure(StatusCode::kRefused, text, kErrorCaption);
}

// The codes of the open files, in list order.
std::vector<std::string> OpenCodes() {
  NoteFileList& list = TheNoteFileList();
  std::vector<std::string> codes;
  for (std::size_t position = 0; position < list.Count(); ++position) {
    const NoteFile* file = list.At(position);
    if (file != nullptr && !file->Code().empty()) codes.emplace_back(file->Code().View());
  }
  return codes;
}

// What the work under the lock made of the set: its result and code.
struct MadeSet {
  std::uint16_t result = 0;
  std::string code;
};

// A note set of that name that is in the folder but not listed, such as the one a create killed
// between making the file and listing it leaves: taken as it is, notes and code kept, when it
// opens as a note file whose summary gives a code.
Status TakeLeftNoteSet(std::string_view name, MadeSet& made) {
  const TemporaryEntry entry(name);
  if (!entry.ok()) return Status::Error(StatusCode::kRefused, "");
  if (!entry.File().IsOpen() || entry.File().Code().empty()) {
    return Refused("The notes folder holds a file " + QuotedForMessage(name) +
                   " that is no note set with a code; nothing was made or listed.");
  }
  made = {2, std::string(entry.File().Code().View())};
  return Status::Ok();
}

// A new note file with a summary of code, made in the one transaction that writes its tables.
Status MakeNoteFile(std::string_view name, const std::string& code, MadeSet& made) {
  const TemporaryEntry entry(name, "^^~" + code + "~@@<0<>0>");
  if (!entry.ok()) return Status::Error(StatusCode::kRefused, "");
  if (!entry.File().CreatedWithSummary()) {
    // The file could not be made (its box has said why), or another program made one of that
    // name just now: that file is not this call's to give a code.
    if (!entry.File().IsOpen()) return Status::Error(StatusCode::kFileFailed, "");
    return Refused("Another program made a file " + QuotedForMessage(name) +
                   " in the notes folder meanwhile; nothing was made or listed.");
  }
  made = {1, code};
  return Status::Ok();
}

}  // namespace

std::string ProposedCode(std::string_view name, const std::vector<std::string>& taken) {
  std::string letters;
  for (const char c : name) {
    if (IsCodeCharacter(c)) letters += c;
  }
  letters = UpperCased(letters);
  std::vector<std::string> candidates;
  const std::size_t n = letters.size();
  if (n >= 3) candidates.push_back(letters.substr(0, 3));
  for (std::size_t i = 2; i < n; ++i) candidates.push_back(letters.substr(0, 2) + letters[i]);
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      candidates.push_back(std::string(1, letters[0]) + letters[i] + letters[j]);
    }
  }
  const std::string lead = n >= 2 ? letters.substr(0, 2) : n == 1 ? letters + "S" : "S";
  for (char digit = '1'; digit <= '9' && lead.size() == 2; ++digit) {
    candidates.push_back(lead + digit);
  }
  for (int number = 1; number <= 99; ++number) {
    candidates.push_back("S" + std::string(number < 10 ? "0" : "") + std::to_string(number));
  }
  for (const std::string& candidate : candidates) {
    if (!IsTaken(candidate, taken)) return candidate;
  }
  return "S00";
}

std::uint16_t CreateNoteSet(std::string_view name, std::string_view code, char* codeOut) {
  const NoteSetConfiguration& configuration = TheNoteSetConfiguration();
  std::string path;
  if (Status built = configuration.NoteFilePath(name, path); !built.ok()) {
    ReportFailure(built, kErrorCaption);
    return 0;
  }
  if (const std::optional<std::string_view> problem = ListedNameProblem(name)) {
    Refused("The note set name " + QuotedForMessage(name) +
            " cannot be listed in NotesToView: it " + std::string(*problem) +
            ". Nothing was made.");
    return 0;
  }
  const std::string wanted = UpperCased(code);
  if (!code.empty() && (wanted.size() != kNewCodeLength ||
                        !std::all_of(wanted.begin(), wanted.end(), IsCodeCharacter))) {
    Refused("The note-file code " + QuotedForMessage(code) +
            " is refused: a new note set's code is three letters or digits (A-Z, 0-9). Nothing "
            "was made.");
    return 0;
  }
  const std::string& configPath = configuration.ConfigPath();
  const NoteFileList::Use use(TheNoteFileList());
  MadeSet made;
  bool ran = false;
  // Decided and done while no other writer of ours changes the list: two creates of one name
  // cannot both make it, and the set is listed in the list as it stands.
  const Status done = RunUnderFileLock(configPath, [&]() -> Status {
    ran = true;
    if (!FileExists(configPath)) {
      return Refused("The configuration file " + QuotedForMessage(configPath) +
                     " is not there; nothing was made.");
    }
    const std::string list =
        ReadProfileValue(configPath, kNotesToViewEntry.section, kNotesToViewEntry.key).value_or("");
    const std::vector<std::string_view> names = SplitNoteFileList(list);
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      return Refused("The note set " + QuotedForMessage(name) +
                     " is listed in NotesToView already; nothing was made.");
    }
    // A create killed before its file's first commit leaves it empty: it holds nothing to keep.
    if (IsEmptyFile(path)) RemoveFile(path);
    if (FileExists(path)) {
      if (Status taken = TakeLeftNoteSet(name, made); !taken.ok()) return taken;
    } else {
      const std::vector<std::string> taken = OpenCodes();
      if (!code.empty() && IsTaken(wanted, taken)) {
        return Refused("The note-file code " + QuotedForMessage(wanted) +
                       " is the code of an open note set already. Nothing was made.");
      }
      const std::string newCode = code.empty() ? ProposedCode(name, taken) : wanted;
      if (Status file = MakeNoteFile(name, newCode, made); !file.ok()) return file;
    }
    const Status listed = UpdateLockedProfileString(
        configPath, kNotesToViewEntry.section, kNotesToViewEntry.key,
        [&](std::string_view current) -> std::optional<std::string> {
          return current.empty() ? std::string(name)
                                 : std::string(current) + "," + std::string(name);
        });
    if (!listed.ok()) {
      made.result = 0;
      return ReportFailure(
          listed.kind(),
          "The note set " + QuotedForMessage(name) +
              " was made, but could not be listed in the configuration file: " + listed.message(),
          kErrorCaption);
    }
    return Status::Ok();
  });
  if (!ran) {
    ReportFailure(
        done.kind(),
        "The note set " + QuotedForMessage(name) +
            " was not made: the configuration file's lock could not be had: " + done.message(),
        kErrorCaption);
    return 0;
  }
  if (!done.ok()) return 0;
  if (codeOut != nullptr) {
    std::memset(codeOut, 0, VX_CODE_FIELD_SIZE);
    made.code.copy(codeOut, std::min<std::size_t>(made.code.size(), VX_CODE_FIELD_SIZE - 1));
  }
  return made.result;
}

}  // namespace vellix
