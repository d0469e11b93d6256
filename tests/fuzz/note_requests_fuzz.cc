// Fuzz target: the note calls a host makes with arbitrary requests, texts, search modes and names,
// on a small fixture of two note files (codes ABC and XYZ) restored before every input.
//
// The input is a list of calls, one a line (at most 16 are run):
//   G <request>                     GETNOTE
//   S <request>\t<text>             SAVENOTE
//   D <request>                     DELETENOTE
//   F <mode><case> <search>\t<ref>  FINDTEXT; mode is the byte's value minus '0' (any 16-bit
//                                   number), case '0' ignores case and any other byte matches it
//   L <book> <chapter> <verse>      GETNOTELIST and ISTHEREANOTE, decimal numbers
//   Y <name>\t<text>                SAVESUMMARYINFO, then GETSUMMARY of the same name
//   C <name>                        CREATNOTEFILE, then GETSUMMARY of the name as given
//   Q <n>                           the n-th later call of Should_I_Quit asks the search to stop
//
// Checked for every input, besides what the sanitizers see, against a model of what the files
// hold (every note by code and normalised reference):
// - GETNOTE gives a 30000-byte block with a terminated text, the text the model holds, or no
//   block where the model holds none; a reference that names no passage (and is not "Summary")
//   never reaches a note, and SAVENOTE and DELETENOTE refuse it;
// - a saved note reads back, a deleted one is gone, a summary saved by name reads back by name;
// - a FINDTEXT hit lies in the note it names: the note the request names (modes 1 and 2) or the
//   one whose code and reference the hit writes to the caller's buffer (modes 3 to 6), which
//   holds the search text at the position returned;
// - ISTHEREANOTE with its flag set says yes exactly when GETNOTELIST lists something;
// - no global memory block outlives the input: every block the library hands out is freed here,
//   and the library keeps none between calls.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "vellixdb/vellixdb.h"

namespace vellix {
namespace {

constexpr std::size_t kMaxCalls = 16;
constexpr std::uint32_t kReadBlockSize = 30000;

// The fixture: each file's name, code and notes, saved once at start-up.
struct FixtureFile {
  const char* name;
  const char* code;
  std::vector<std::pair<std::string, std::string>> notes;  // reference, text
};
const std::vector<FixtureFile>& Fixture() {
  static const std::vector<FixtureFile> files = {
      {"abc",
       "ABC",
       {{"Gen 1:1", "In the beginning"},
        {"Gen 1:29-3:2", "a range across chapters, in the beginning"},
        {"Gen 2", "a whole chapter"},
        {"Jude", "a whole book"},
        {"Ps 119:105", "Thy word is a lamp"}}},
      {"xyz", "XYZ", {{"Gen 1:1", "another file's note"}, {"Gen 1:2-5", "xyz range WORD"}}},
  };
  return files;
}

struct Host {
  VxWindow window = 0;
  std::map<std::string, std::string> pristine;  // file name -> bytes
  std::string notesDir;
  std::string configPath;
};

// The host's window: a slot per file, open once activated, as a plain host keeps them.
struct Slot {
  std::uint16_t number;
  std::uint8_t state;
  std::uint8_t unused;
};
std::vector<Slot*> slots;

VxResult HostProc(void*, VxWindow, std::uint16_t message, std::uint16_t, intptr_t lParam) {
  if (message == MSG_REGISTER_FILE) {
    slots.push_back(new Slot{static_cast<std::uint16_t>(slots.size()), 0, 0});
    return reinterpret_cast<VxResult>(slots.back());
  }
  auto* slot = reinterpret_cast<Slot*>(lParam);
  if (message == MSG_ACTIVATE_FILE && slot != nullptr) slot->state = ST_Open;
  if (message == MSG_RELEASE_FILE) {
    slots.erase(std::remove(slots.begin(), slots.end(), slot), slots.end());
    delete slot;
  }
  return 0;
}

int SilentBox(void*, VxWindow, const char*, const char*, unsigned) { return IDOK; }

std::size_t quitAt = 0;  // the call of Should_I_Quit that says stop; 0: none
std::size_t quitCalls = 0;
std::uint16_t QuitHandler(void*, const char*) { return ++quitCalls == quitAt ? 1 : 0; }

// How many global memory blocks are live: every handle that names one has a size.
std::size_t LiveBlocks() {
  std::size_t live = 0;
  for (std::uint32_t handle = 1; handle <= 0xFFFF; ++handle) {
    if (VxGlobalSize(static_cast<VxHandle>(handle)) != 0) ++live;
  }
  return live;
}

std::string ReadWhole(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  VX_FUZZ_CHECK(file != nullptr);
  std::string bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

void WriteWhole(const std::string& path, std::string_view bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  VX_FUZZ_CHECK(file != nullptr);
  VX_FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
  std::fclose(file);
}

Host& TheHost() {
  static Host host;
  return host;
}

// A reference as the model keys it: "Summary", or the passage it names in full, or nullopt for
// a text that names nothing.
std::optional<std::string> Normalised(std::string_view reference) {
  if (reference == "Summary") return std::string(reference);
  const std::string copy(reference);
  char text[256] = {};
  GET_RANGE_ABBREV(text, 255, copy.c_str());
  if (text[0] == '\0') return std::nullopt;
  return std::string(text);
}

using NoteModel = std::map<std::pair<std::string, std::string>, std::string>;

// The block's text, its size checked; the block is freed. nullopt for no block.
std::optional<std::string> TakeText(VxHandle block, std::uint32_t size) {
  if (block == 0) return std::nullopt;
  VX_FUZZ_CHECK(VxGlobalSize(block) == size || size == 0);
  const auto* bytes = static_cast<const char*>(VxGlobalLock(block));
  VX_FUZZ_CHECK(bytes != nullptr);
  const std::size_t length = ::strnlen(bytes, VxGlobalSize(block));
  VX_FUZZ_CHECK(length < VxGlobalSize(block));
  std::string text(bytes, length);
  VxGlobalUnlock(block);
  VX_FUZZ_CHECK(VxGlobalFree(block) == 0);
  return text;
}

std::optional<std::string> NoteOf(const std::string& request) {
  std::uint16_t zero = 7, flag = 7;
  const VxHandle block = GETNOTE(request.c_str(), &zero, &flag);
  if (block != 0) VX_FUZZ_CHECK(zero == 0);
  return TakeText(block, kReadBlockSize);
}

bool MatchesAt(std::string_view text, std::string_view search, std::size_t at, bool matchCase) {
  if (at + search.size() > text.size()) return false;
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < search.size(); ++i) {
    const char a = text[at + i], b = search[i];
    if (matchCase ? a != b : fold(a) != fold(b)) return false;
  }
  return true;
}

// A request split as the library splits one: code and reference; nullopt when it has fewer than
// 4 or more than 149 characters, or its code names neither fixture file.
std::optional<std::pair<std::string, std::string>> Split(std::string_view request) {
  if (request.size() < 4 || request.size() > 149) return std::nullopt;
  const std::string code(request.substr(0, 3));
  if (code != "ABC" && code != "XYZ") return std::nullopt;
  return std::make_pair(code, std::string(request.substr(4)));
}

std::string UpToZero(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

// The code of the file the last mode-3 search chose, "" for none: a mode-4 hit names its note
// only when the request carries that code (the hit's text takes the request's code).
std::string oneFileCode;

std::string DefaultSummary(std::string upper) {
  std::string code = upper.substr(0, 3);
  code.resize(3, '_');
  for (char& c : code) {
    if (c == '~' || c == '<' || c == '>') c = '_';
  }
  return "^^~" + code + "~@@<0<>0>";
}

// Restores the fixture: the files closed, their bytes put back, anything else in the notes folder
// removed, the files opened again, the search state set to a start the fixture decides.
void Restore(NoteModel& model) {
  Host& host = TheHost();
  CLOSEFILES(0);
  for (const auto& entry : std::filesystem::directory_iterator(host.notesDir)) {
    std::filesystem::remove_all(entry.path());
  }
  for (const auto& [name, bytes] : host.pristine) WriteWhole(host.notesDir + "/" + name, bytes);
  VX_FUZZ_CHECK(OPENFILES(host.window) == 1);
  model.clear();
  for (const FixtureFile& file : Fixture()) {
    model[{file.code, "Summary"}] = DefaultSummary(file.code);
    for (const auto& [reference, text] : file.notes)
      model[{file.code, *Normalised(reference)}] = text;
  }
  char noteRef[32] = "ABC";
  FINDTEXT("", noteRef, 3, 0);
  FINDTEXT("", noteRef, 5, 0);
  oneFileCode = "ABC";
  quitAt = 0;
  quitCalls = 0;
}

std::uint16_t Number(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::uint32_t value = 0;
  while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
    value = (value * 10 + static_cast<std::uint32_t>(text.front() - '0')) & 0xFFFF;
    text.remove_prefix(1);
  }
  return static_cast<std::uint16_t>(value);
}

void RunFind(std::string_view line) {
  if (line.size() < 4) return;
  const auto mode = static_cast<std::uint16_t>(static_cast<std::uint8_t>(line[0]) - '0');
  const bool matchCase = line[1] != '0';
  line.remove_prefix(line[2] == ' ' ? 3 : 2);
  const std::size_t tab = line.find('\t');
  const std::string search = UpToZero(line.substr(0, tab));
  const std::string request = UpToZero(tab == std::string_view::npos ? "" : line.substr(tab + 1));
  // The caller's buffer: the request and room for the 25 bytes a hit may write, no more.
  std::vector<char> noteRef(std::max<std::size_t>(request.size() + 1, 25), '\0');
  request.copy(noteRef.data(), request.size());
  const std::int16_t found = FINDTEXT(search.c_str(), noteRef.data(), mode, matchCase ? 1 : 0);
  VX_FUZZ_CHECK(found >= -2 && found < static_cast<std::int16_t>(kReadBlockSize));
  const std::string code = request.substr(0, 3);
  if (mode == 3) oneFileCode = code == "ABC" || code == "XYZ" ? code : "";
  if (found < 0 || mode < 1 || mode > 6) return;
  if (mode == 4 && (oneFileCode.empty() || code != oneFileCode)) return;
  std::string named = request.substr(0, 150);
  if (mode >= 3) {
    named = std::string(noteRef.data(), ::strnlen(noteRef.data(), noteRef.size()));
    VX_FUZZ_CHECK(named.size() <= 24 && named.size() > 4 && named[3] == ':');
    // A reference text of 20 characters may be cut, and then names another passage.
    if (named.size() == 24) return;
  }
  const std::optional<std::string> note = NoteOf(named);
  VX_FUZZ_CHECK(note.has_value());
  VX_FUZZ_CHECK(MatchesAt(*note, search, static_cast<std::size_t>(found), matchCase));
}

// After a call that named a fixture file by its name, the model takes that file's summary as it
// now is: the checks of the call itself have compared it with what was asked.
void SyncSummary(NoteModel& model, const std::string& name) {
  for (const FixtureFile& file : Fixture()) {
    if (name != file.name) continue;
    const std::optional<std::string> summary = NoteOf(std::string(file.code) + " Summary");
    if (summary.has_value()) {
      model[{file.code, "Summary"}] = *summary;
    } else {
      model.erase({file.code, "Summary"});
    }
  }
}

void RunCall(NoteModel& model, std::string_view line) {
  if (line.size() < 2) return;
  const char op = line[0];
  line.remove_prefix(line[1] == ' ' ? 2 : 1);
  // The library reads each text up to its first zero byte, as a C string.
  const std::size_t tab = line.find('\t');
  const std::string first = UpToZero(line.substr(0, tab));
  const std::string second = UpToZero(tab == std::string_view::npos ? "" : line.substr(tab + 1));
  const auto split = Split(first);
  const std::optional<std::string> normalised =
      split ? Normalised(split->second) : std::optional<std::string>();
  const bool modelled = split.has_value() && normalised.has_value();
  switch (op) {
    case 'G': {
      const std::optional<std::string> note = NoteOf(first);
      if (split && !normalised) VX_FUZZ_CHECK(!note.has_value());
      if (modelled) {
        const auto known = model.find({split->first, *normalised});
        VX_FUZZ_CHECK(note == (known == model.end() ? std::nullopt
                                                    : std::optional<std::string>(known->second)));
      }
      break;
    }
    case 'S': {
      const std::uint16_t saved = SAVENOTE(first.c_str(), second.c_str());
      VX_FUZZ_CHECK(saved <= 1);
      if (split && !normalised) VX_FUZZ_CHECK(saved == 0);
      if (modelled && second.size() <= kReadBlockSize - 1) {
        VX_FUZZ_CHECK(saved == 1);
        model[{split->first, *normalised}] = second;
        VX_FUZZ_CHECK(NoteOf(first) == second);
      }
      break;
    }
    case 'D': {
      const std::uint16_t deleted = DELETENOTE(first.c_str());
      if (split && !normalised) VX_FUZZ_CHECK(deleted == 0);
      if (modelled) {
        VX_FUZZ_CHECK(deleted == model.erase({split->first, *normalised}));
        VX_FUZZ_CHECK(!NoteOf(first).has_value());
      }
      break;
    }
    case 'F':
      RunFind(line);
      break;
    case 'L': {
      std::string_view numbers = line;
      const NoteQueryRecord query{0, Number(numbers), Number(numbers), Number(numbers)};
      const std::optional<std::string> list = TakeText(GETNOTELIST(&query), 0);
      VX_FUZZ_CHECK(list.has_value());
      const std::uint16_t present = ISTHEREANOTE(&query, 1);
      ISTHEREANOTE(&query, 0);
      if (query.chapter != 0 && query.verse != 0) VX_FUZZ_CHECK((present == 1) == !list->empty());
      break;
    }
    case 'Y': {
      const VxHandle block = VxGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                                           static_cast<std::uint32_t>(second.size() + 1));
      if (block == 0) break;
      auto* bytes = static_cast<char*>(VxGlobalLock(block));
      second.copy(bytes, second.size());
      VxGlobalUnlock(block);
      SAVESUMMARYINFO(first.c_str(), block);
      VX_FUZZ_CHECK(VxGlobalFree(block) == 0);
      const std::optional<std::string> summary = TakeText(GETSUMMARY(first.c_str()), 0);
      const std::string stored = second.substr(0, second.find('\0'));
      if (summary.has_value() && stored.size() <= kReadBlockSize - 1) {
        VX_FUZZ_CHECK(*summary == stored);
      }
      SyncSummary(model, first);
      break;
    }
    case 'C': {
      std::string name = first;
      const std::uint16_t made = CREATNOTEFILE(name.data());
      if (made != 1) break;
      std::string upper = first;
      for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      }
      VX_FUZZ_CHECK(name == upper);
      const std::optional<std::string> summary = TakeText(GETSUMMARY(first.c_str()), 0);
      VX_FUZZ_CHECK(summary == DefaultSummary(upper));
      SyncSummary(model, first);
      break;
    }
    case 'Q': {
      std::string_view number = line;
      quitAt = quitCalls + Number(number);
      break;
    }
    default:
      break;
  }
}

}  // namespace
}  // namespace vellix

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace vellix;
  // A memory file system, where one exists, spares every input the syncs of its commits.
  struct stat shm;
  if (::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && ::access("/dev/shm", W_OK) == 0) {
    ::setenv("TMPDIR", "/dev/shm", 1);
  }
  Host& host = TheHost();
  host.notesDir = FuzzScratchFolder::Path("notes");
  host.configPath = FuzzScratchFolder::Path("host.ini");
  std::filesystem::create_directory(host.notesDir);
  VxSetMessageBoxHandler(SilentBox, nullptr);
  VxSetQuitHandler(QuitHandler, nullptr);
  host.window = VxCreateWindow(HostProc, nullptr);
  const std::string folderLines = "[Path]\nNotes=" + host.notesDir + "\n[Annotation Files]\n";
  WriteWhole(host.configPath, folderLines + "NotesToView=\n");
  INITDATABASE(host.configPath.c_str(), host.window);
  for (const FixtureFile& file : Fixture()) {
    std::string name = file.name;
    VX_FUZZ_CHECK(CREATNOTEFILE(name.data()) == 1);
  }
  WriteWhole(host.configPath, folderLines + "NotesToView=abc,xyz\n");
  VX_FUZZ_CHECK(OPENFILES(host.window) == 1);
  for (const FixtureFile& file : Fixture()) {
    for (const auto& [reference, text] : file.notes) {
      const std::string request = std::string(file.code) + " " + reference;
      VX_FUZZ_CHECK(SAVENOTE(request.c_str(), text.c_str()) == 1);
    }
  }
  CLOSEFILES(0);
  for (const FixtureFile& file : Fixture()) {
    host.pristine[file.name] = ReadWhole(host.notesDir + "/" + file.name);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellix;
  NoteModel model;
  Restore(model);
  FuzzInput input(data, size);
  for (std::size_t calls = 0; calls < kMaxCalls && !input.empty(); ++calls) {
    RunCall(model, input.TakeUntil('\n'));
  }
  VX_FUZZ_CHECK(LiveBlocks() == 0);
  return 0;
}
