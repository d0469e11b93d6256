// The text search through notes and its module-wide state.
#include "lookup/text_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "notefile/note_file_scopes.h"
#include "notefile/note_walk.h"
#include "notes/note_file_list.h"
#include "notes/note_request.h"
#include "platform/global_block.h"
#include "reftext/note_key.h"
#include "reftext/reference.h"
#include "scripture/text_compare.h"
#include "vellixdb/vellixdb.h"

namespace vellix {
namespace {

// A position (in a note text or in the registry) that names nothing.
constexpr std::uint16_t kNoPosition = 0xFFFF;

// Every how many notes without a match the search asks Should_I_Quit.
constexpr unsigned kPollEveryInOneFile = 20;
constexpr unsigned kPollEveryInAllFiles = 10;

// The search state, zero and empty at load. Its note text is released when the library is
// unloaded, with the library's other static objects.
struct SearchState {
  std::uint16_t lastPosition = 0;
  NoteKey currentKey = kSummaryKey;
  NoteWalk walk = NoteWalk::kNoteAfter;
  std::uint16_t oneFilePosition = 0;
  std::uint16_t allFilesPosition = 0;
  std::string noteText;
};

SearchState searchState;

// The caller's request as the note exports read theirs: up to 150 bytes copied, the code as the
// characters before character 3, the reference from character 4 on.
class SearchRequest {
 public:
  explicit SearchRequest(const char* noteRef) {
    const std::size_t length = noteRef == nullptr ? 0 : ::strnlen(noteRef, scratch.size());
    fits = length <= kMaxRequestLength;
    const std::size_t kept = std::min(length, kMaxRequestLength);
    std::memcpy(scratch.data(), noteRef == nullptr ? "" : noteRef, kept);
    code = std::string_view(scratch.data(), std::min(kept, kRequestCodeLength));
    if (kept > kRequestReferenceOffset) {
      reference = std::string_view(scratch.data() + kRequestReferenceOffset,
                                   kept - kRequestReferenceOffset);
    }
  }
  SearchRequest(const SearchRequest&) = delete;
  SearchRequest& operator=(const SearchRequest&) = delete;

  std::string_view code;
  std::string_view reference;
  // False for a request longer than 149 characters, which names no note.
  bool fits = true;

 private:
  std::array<char, kMaxRequestLength + 1> scratch{};
};

// Sets the case mode for the call and sets it again when the call ends: reading a reference in
// between (book names always compare without regard to case) changes it.
class CaseModeOfCall {
 public:
  explicit CaseModeOfCall(CaseMode mode) noexcept : mode(mode) { SetCaseMode(mode); }
  ~CaseModeOfCall() { SetCaseMode(mode); }
  CaseModeOfCall(const CaseModeOfCall&) = delete;
  CaseModeOfCall& operator=(const CaseModeOfCall&) = delete;

  CaseMode Mode() const noexcept { return mode; }

 private:
  CaseMode mode;
};

std::int16_t AsResult(std::uint16_t position) { return static_cast<std::int16_t>(position); }

// The position of the first match of search in text at or after start; kNoPosition when none.
// The case mode is set right before the comparison, so nothing run earlier in the call decides it.
std::uint16_t MatchFrom(std::string_view text, std::string_view search, std::uint16_t start,
                        CaseMode mode) {
  if (start > text.size()) return kNoPosition;
  SetCaseMode(mode);
  const std::size_t found = TextFind(text.substr(start), search);
  // A note text is shorter than 30000 characters, so every position fits below kNoPosition.
  return found == std::string_view::npos ? kNoPosition : static_cast<std::uint16_t>(start + found);
}

// Copies the zero-terminated text of the block into text and frees the block. False, the block
// freed unread, when it cannot be locked.
bool TakeBlockText(VxHandle block, std::string& text) {
  const GlobalBlock freed(GlobalBlock::Adopt{}, block);
  const LockedBlock locked(block);
  if (!locked.ok()) return false;
  text.assign(locked.data(), ::strnlen(locked.data(), locked.size()));
  return true;
}

// The text of a hit and of the progress: code ":" the note's reference text.
std::string ResultText(std::string_view code, NoteKey key) {
  std::string text(code);
  text += ':';
  text += NoteKeyToText(key);
  return text;
}

void WriteResult(char* noteRef, const std::string& text) {
  if (noteRef == nullptr) return;
  const std::size_t count = std::min(text.size(), kSearchResultSize - 1);
  std::memcpy(noteRef, text.data(), count);
  noteRef[count] = '\0';
}

// The registry position of the first open file whose code is code; kNoPosition when none has it.
std::uint16_t PositionOfCode(NoteFileList& list, std::string_view code) {
  const NoteFile* found = list.FindByCode(code);
  if (found == nullptr) return kNoPosition;
  for (std::size_t position = 0; position < list.Count() && position < kNoPosition; ++position) {
    if (list.At(position) == found) return static_cast<std::uint16_t>(position);
  }
  return kNoPosition;
}

// The open file at a stored position, or nullptr when the position names none now.
NoteFile* FileAt(NoteFileList& list, std::uint16_t position) {
  return position < list.Count() ? list.At(position) : nullptr;
}

// Modes 1 and 2.
std::int16_t SearchOneNote(SearchState& state, const SearchRequest& request,
                           std::string_view search, bool first, CaseMode caseMode) {
  if (first) state.lastPosition = kNoPosition;
  NoteFileList& list = TheNoteFileList();
  const NoteFileList::Use use(list);
  NoteFile* file = list.FindByCode(request.code);
  if (file == nullptr) return kSearchNoMatch;
  file->Activate();
  if (!request.fits) return kSearchNoMatch;
  const Reference reference(request.reference);
  if (!reference.NamesNoteRecord()) return kSearchNoMatch;
  VxHandle block = 0;
  {
    const NoteFileReadScope scope(*file);
    block = file->GetTheNote(reference, nullptr);
  }
  if (block == 0 || !TakeBlockText(block, state.noteText)) return kSearchNoMatch;
  // From the position after the last one; after none (0xFFFF) that is 0.
  const auto start = static_cast<std::uint16_t>(state.lastPosition + 1);
  state.lastPosition = MatchFrom(state.noteText, search, start, caseMode);
  return AsResult(state.lastPosition);
}

// Modes 3 to 6, once the start (modes 3 and 5) has set the position, last position and read mode.
std::int16_t SearchNoteByNote(SearchState& state, const SearchRequest& request,
                              std::string_view search, char* noteRef, bool allFiles,
                              CaseMode caseMode) {
  NoteFileList& list = TheNoteFileList();
  const NoteFileList::Use use(list);
  std::uint16_t& position = allFiles ? state.allFilesPosition : state.oneFilePosition;
  const unsigned pollEvery = allFiles ? kPollEveryInAllFiles : kPollEveryInOneFile;
  NoteFile* file = FileAt(list, position);
  if (file == nullptr) return kSearchNoMatch;
  file->Activate();
  // Each file's reads run inside one read transaction, begun after its activation and ended
  // before the host is asked whether to stop, so no lock on the file is held while the host has
  // control.
  std::optional<NoteFileReadScope> scope(std::in_place, *file);
  unsigned misses = 0;
  while (true) {
    const FoundNote found = FindFirst(*file, state.walk, state.currentKey);
    // A block FindFirst could not lock holds zeros, not a note: it is freed unread.
    if (found.block != 0 && !found.read) TheGlobalMemory().Free(found.block);
    if (!found.read || !TakeBlockText(found.block, state.noteText)) {
      if (!allFiles) return kSearchNoMatch;
      scope.reset();
      position = static_cast<std::uint16_t>(position + 1);
      state.walk = NoteWalk::kFirstNote;
      file = FileAt(list, position);
      if (file == nullptr) return kSearchNoMatch;
      file->Activate();
      scope.emplace(*file);
      continue;
    }
    state.walk = NoteWalk::kNoteAfter;
    state.lastPosition = MatchFrom(state.noteText, search, 0, caseMode);
    if (state.lastPosition != kNoPosition && state.currentKey != kSummaryKey) {
      WriteResult(noteRef,
                  ResultText(allFiles ? file->Code().View() : request.code, state.currentKey));
      return AsResult(state.lastPosition);
    }
    if (++misses % pollEvery == 0) {
      const std::string progress = ResultText(file->Code().View(), state.currentKey);
      scope.reset();
      if (Should_I_Quit(progress.c_str()) != 0) return kSearchStopped;
      // The host runs its own code while it answers, and may close files meanwhile; a file it
      // closed is used again as at any other use, after its activation.
      if (!file->IsOpen()) file->Activate();
      scope.emplace(*file);
    }
  }
}

}  // namespace

std::int16_t FindText(std::string_view search, char* noteRef, std::uint16_t mode,
                      std::uint16_t matchCase) {
  SearchState& state = searchState;
  const SearchRequest request(noteRef);
  state.walk = NoteWalk::kNoteAfter;
  if (mode < 1 || mode > 6) return AsResult(state.lastPosition);
  const CaseModeOfCall caseMode(matchCase != 0 ? CaseMode::kMatchCase : CaseMode::kIgnoreCase);
  switch (mode) {
    case 1:
    case 2:
      return SearchOneNote(state, request, search, mode == 1, caseMode.Mode());
    case 3: {
      NoteFileList& list = TheNoteFileList();
      state.oneFilePosition = PositionOfCode(list, request.code);
      state.lastPosition = 0;
      state.walk = NoteWalk::kFirstNote;
      break;
    }
    case 5:
      state.allFilesPosition = 0;
      state.lastPosition = 0;
      state.walk = NoteWalk::kFirstNote;
      break;
    default:
      break;
  }
  const bool allFiles = mode >= 5;
  return SearchNoteByNote(state, request, search, noteRef, allFiles, caseMode.Mode());
}

}  // namespace vellix
