#include "web/notes_gateway.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "config/vellix_configuration.h"
#include "host/library_block.h"
#include "host/library_lists.h"
#include "host/note_address.h"
#include "host/note_search.h"
#include "host/note_set_codes.h"
#include "host/note_sets.h"
#include "host/passage_notes.h"
#include "passages/library_text.h"
#include "passages/reference_spelling.h"
#include "text/match_line.h"
#include "vellixdb/vellixdb.h"
#include "web/reference_links.h"

namespace vellix::cli {
namespace {

struct RangeValues {
  std::uint16_t book = 0, startChapter = 0, startVerse = 0, endChapter = 0, endVerse = 0;
};

RangeValues RangeOf(std::string_view passage) {
  RangeValues values;
  const std::string text(passage);
  GET_RANGE_VALUES(text.c_str(), &values.book, &values.startChapter, &values.startVerse,
                   &values.endChapter, &values.endVerse);
  return values;
}

}  // namespace

NotesGateway::NotesGateway(NoteSession& session)
    : session_(session), numbering_(VerseNumbering::FromLibrary()) {}

BookEntry NotesGateway::BookOf(std::uint16_t book) const {
  BookEntry entry{book, BookName(book, kFullWidth), "", numbering_.ChaptersInBook(book)};
  // The shortest form of the name that the library reads back as this book, blanks left out.
  for (std::uint16_t width = 3; width < kFullWidth && entry.key.empty(); ++width) {
    std::string name = BookName(book, width);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    if (!name.empty() && BOOKNUM((name + " 1").c_str()) == book) entry.key = name;
    if (name.size() >= entry.name.size()) break;
  }
  if (entry.key.empty()) entry.key = entry.name;
  return entry;
}

std::vector<BookEntry> NotesGateway::Books() const {
  std::vector<BookEntry> books;
  for (std::uint16_t book = 1; book <= numbering_.BookCount(); ++book)
    books.push_back(BookOf(book));
  return books;
}

std::string NotesGateway::LinkOf(std::string_view passage) const {
  const RangeValues range = RangeOf(passage);
  if (range.book == 0) return "";
  std::string link = BookOf(range.book).key;
  if (range.startChapter == 0) return link + "/1";
  link += "/" + std::to_string(range.startChapter);
  if (range.startVerse != 0 && numbering_.ChaptersInBook(range.book) != 0) {
    link += "/" + std::to_string(range.startVerse);
  }
  return link;
}

std::vector<TextPart> NotesGateway::Parts(std::string_view text) const {
  return ReferenceParts(text, [this](std::string_view passage) { return LinkOf(passage); });
}

WebNote NotesGateway::NoteOf(const std::string& code, const std::string& passage,
                             const std::string& text) {
  WebNote note{code, passage, 0, 0, text, Parts(text)};
  const RangeValues range = RangeOf(passage);
  if (range.startVerse != 0) {
    note.first = numbering_.IndexOf(range.book, range.startChapter, range.startVerse);
    const VerseIndex last = numbering_.IndexOf(range.book, range.endChapter, range.endVerse);
    note.last = last >= note.first ? last : 0;
  }
  return note;
}

std::optional<ChapterView> NotesGateway::Chapter(std::string_view ref) {
  const ReferenceReading reading = ReadReference(ref);
  if (!reading.problem.empty() || reading.passages.empty()) return std::nullopt;
  const RangeValues range = RangeOf(reading.passages.front());
  if (range.book == 0) return std::nullopt;
  ChapterView view;
  view.book = BookOf(range.book);
  view.chapter = range.startChapter == 0 ? 1 : range.startChapter;
  view.verses = numbering_.VersesInChapter(range.book, view.chapter);
  const std::string bookPassage = RangeAbbreviation(view.book.name, kFullWidth);
  // "Jude 1" is a verse: a book of one chapter has its book note for its chapter's.
  const std::string chapterPassage =
      view.book.chapters == 1
          ? bookPassage
          : RangeAbbreviation(view.book.name + " " + std::to_string(view.chapter), kFullWidth);
  // A verse or a run is selected; a whole chapter or book is not.
  const std::string named = RangeAbbreviation(reading.passages.front(), kFullWidth);
  if (range.startVerse != 0 && named != chapterPassage && named != bookPassage) {
    view.firstVerse = range.startVerse;
    view.lastVerse = range.endChapter == range.startChapter ? range.endVerse : view.verses;
  }
  // One answer for the whole view: every note overlapping the chapter, with its text, read in one
  // transaction per note file. Its own notes are shown apart; the rest mark the verses they cover.
  const std::optional<PassageNotes> found =
      NotesOfPassage(chapterPassage, "", std::uint32_t{VX_NOTE_MAX_LENGTH});
  if (!found) return std::nullopt;
  const VerseIndex chapterStart = numbering_.IndexOf(range.book, view.chapter, 1);
  std::vector<const PassageNote*> covering;
  for (const PassageNote& note : found->notes) {
    if (note.ref == chapterPassage) {
      view.chapterNotes.push_back(NoteOf(note.code, note.ref, note.text));
    } else if (note.ref == bookPassage) {
      view.bookNotes.push_back(NoteOf(note.code, note.ref, note.text));
    } else {
      covering.push_back(&note);
    }
  }
  for (std::uint16_t verse = 1; verse <= view.verses; ++verse) {
    const VerseIndex index = static_cast<VerseIndex>(chapterStart + verse - 1);
    VerseMark mark{verse, {}};
    for (const PassageNote* note : covering) {
      if (note->first > index || index > note->last) continue;
      auto& perSet = mark.notesPerSet;
      const auto set = std::find_if(perSet.begin(), perSet.end(), [&](const auto& counted) {
        return counted.first == note->code;
      });
      if (set == perSet.end()) {
        perSet.emplace_back(note->code, 1);
      } else {
        ++set->second;
      }
    }
    if (!mark.notesPerSet.empty()) view.marks.push_back(std::move(mark));
  }
  return view;
}

std::optional<WebPassageNotes> NotesGateway::NotesOf(std::string_view ref) {
  const ReferenceReading reading = ReadReference(ref);
  if (!reading.problem.empty() || reading.passages.size() != 1) return std::nullopt;
  WebPassageNotes answer;
  answer.passage = RangeAbbreviation(reading.passages.front(), kFullWidth);
  const WebNote whole = NoteOf("", answer.passage, "");
  answer.first = whole.first;
  answer.last = whole.last != 0 ? whole.last : whole.first;
  if (answer.first == 0) return std::nullopt;
  const std::optional<PassageNotes> found =
      NotesOfPassage(answer.passage, "", std::uint32_t{VX_NOTE_MAX_LENGTH});
  if (!found) return std::nullopt;
  // The notes inside the passage first, in Bible order; then those that reach beyond it, the
  // narrowest first, so a verse's own notes stand above its chapter's and its book's.
  std::vector<PassageNote> notes = found->notes;
  const auto beyond = [&](const PassageNote& note) -> std::uint32_t {
    if (note.first >= answer.first && note.last <= answer.last) return 0;
    return 1u + note.last - note.first;
  };
  std::stable_sort(notes.begin(), notes.end(), [&](const PassageNote& a, const PassageNote& b) {
    return beyond(a) < beyond(b);
  });
  for (const PassageNote& note : notes) {
    answer.notes.push_back(NoteOf(note.code, note.ref, note.text));
  }
  return answer;
}

namespace {

// The note at address as it is now; nullopt when there is none.
std::optional<std::string> CurrentText(const NoteAddress& address) {
  const NoteRead now = ReadNote(address);
  return now.lookup == NoteLookup::kFound ? std::optional<std::string>(now.text) : std::nullopt;
}

// The outcome of VxSaveNoteIf or VxDeleteNoteIf; failed names what the library did not do.
ChangeOutcome OutcomeOf(std::uint16_t change, const NoteAddress& address, const char* failed) {
  switch (change) {
    case VX_CHANGE_SAVED:
      return {ChangeResult::kSaved, std::nullopt, ""};
    case VX_CHANGE_DELETED:
      return {ChangeResult::kDeleted, std::nullopt, ""};
    case VX_CHANGE_CHANGED_MEANWHILE:
      return {ChangeResult::kChanged, CurrentText(address), ""};
    default:
      return {ChangeResult::kFailed, std::nullopt, failed};
  }
}

// Whether an expected text holds a zero byte. The library reads it as a C text, up to that byte,
// and no note's text holds one, so such a text is never the note: handed on, it would compare
// cut ("kept\0..." as "kept").
bool HoldsZeroByte(std::string_view expected) {
  return expected.find('\0') != std::string_view::npos;
}

}  // namespace

// The library tests the note and writes it in one write transaction, so no other process can
// change it in between.
ChangeOutcome NotesGateway::Save(std::string_view code, std::string_view ref,
                                 const std::optional<std::string>& expected,
                                 const std::string& text) {
  const std::optional<NoteAddress> address = AddressOf(code, ref);
  if (!address) return {ChangeResult::kFailed, std::nullopt, "the reference names no passage"};
  if (text.size() > VX_NOTE_MAX_LENGTH) {
    return {ChangeResult::kFailed, std::nullopt, "a note holds at most 29999 characters"};
  }
  if (ReadNote(*address).lookup == NoteLookup::kNoSet) {
    return {ChangeResult::kFailed, std::nullopt, UnknownCodeText(code)};
  }
  if (expected && HoldsZeroByte(*expected)) {
    return {ChangeResult::kChanged, CurrentText(*address), ""};
  }
  const std::string request = address->Request();
  session_.BeforeChange();
  return OutcomeOf(
      VxSaveNoteIf(request.c_str(), expected ? expected->c_str() : nullptr, text.c_str()), *address,
      "the library did not store the note");
}

ChangeOutcome NotesGateway::Delete(std::string_view code, std::string_view ref,
                                   const std::string& expected) {
  const std::optional<NoteAddress> address = AddressOf(code, ref);
  if (!address) return {ChangeResult::kFailed, std::nullopt, "the reference names no passage"};
  if (ReadNote(*address).lookup == NoteLookup::kNoSet) {
    return {ChangeResult::kFailed, std::nullopt, UnknownCodeText(code)};
  }
  if (HoldsZeroByte(expected)) return {ChangeResult::kChanged, CurrentText(*address), ""};
  const std::string request = address->Request();
  session_.BeforeChange();
  return OutcomeOf(VxDeleteNoteIf(request.c_str(), expected.c_str()), *address,
                   "the library did not delete the note");
}

std::vector<WebSet> NotesGateway::Sets() const {
  std::vector<WebSet> sets;
  for (const NoteSetSummary& summary : session_.NoteSets()) {
    sets.push_back({summary.name, summary.code.value_or(""), summary.reachable});
  }
  return sets;
}

bool NotesGateway::CreateSet(const std::string& name, std::string* problem) {
  if (const std::optional<std::string> nameProblem = NoteSetNameProblem(name)) {
    *problem = *nameProblem;
    return false;
  }
  for (const WebSet& set : Sets()) {
    if (set.name == name) {
      *problem = "there is a note set of that name already";
      return false;
    }
  }
  struct stat status {};
  if (::stat(session_.NoteSetPath(name).c_str(), &status) == 0) {
    *problem = "the notes folder holds a file of that name (vellix open lists it)";
    return false;
  }
  std::vector<std::string> taken;
  for (const WebSet& set : Sets()) {
    if (!set.code.empty()) taken.push_back(set.code);
  }
  const std::optional<std::string> made = CreateNoteFile(name);
  if (!made) {
    *problem = "the library did not make the note set";
    return false;
  }
  // As vellix create does: a code that is no code vellix gives, or another set's, is replaced.
  if ((CodeProblem(*made) || std::find(taken.begin(), taken.end(), *made) != taken.end()) &&
      !SetNoteSetCode(name, ProposedCode(name, taken))) {
    *problem = "the note set was made, but its code could not be set";
    return false;
  }
  return AddNoteSetToList(session_.ConfigPath(), name, problem) && session_.Reopen(problem);
}

std::optional<SearchPageEnd> NotesGateway::SearchPage(const std::string& text, SearchPlace after,
                                                      const SearchListener& listener) {
  struct Poll {
    const SearchListener& listener;
    static std::uint16_t Answer(void* user, const char* progress) {
      const SearchListener& listener = static_cast<Poll*>(user)->listener;
      listener.progress(progress == nullptr ? "" : progress);
      return listener.stopWanted() ? 1 : 0;
    }
  } poll{listener};
  // Whole texts, for the line around each match: a page of them stays well within one block.
  NoteSearch search(text, "", "", 0, std::uint32_t{VX_NOTE_MAX_LENGTH}, kSearchPageHits, after);
  VxSetQuitHandler(&Poll::Answer, &poll);
  const std::optional<PassageNotes> page = search.NextPage();
  VxSetQuitHandler(nullptr, nullptr);
  if (!page) return std::nullopt;
  SearchPageEnd end{page->stopped, page->more, search.Place(), 0};
  for (const PassageNote& note : page->notes) {
    if (note.match < 0) continue;
    const MatchLine line =
        LineAroundMatch(note.text, static_cast<std::size_t>(note.match), text.size());
    listener.found({note.code, note.ref, line.before + line.match + line.after, LinkOf(note.ref)});
    ++end.found;
  }
  return end;
}

}  // namespace vellix::cli
