#include "web/notes_gateway.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "config/vellix_configuration.h"
#include "host/library_block.h"
#include "host/library_lists.h"
#include "host/note_address.h"
#include "host/note_resolver.h"
#include "host/note_search.h"
#include "host/note_set_codes.h"
#include "host/note_sets.h"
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
  NoteResolver resolver(numbering_);
  for (std::uint16_t verse = 1; verse <= view.verses; ++verse) {
    const NoteQueryRecord query{0, range.book, view.chapter, verse};
    VerseMark mark{verse, {}};
    for (NoteListEntry& entry : SplitNoteList(TakeBlockText(GETNOTELIST(&query)).value_or(""))) {
      const std::optional<NoteAddress> address = resolver.Resolve(entry.code, entry.shown);
      std::string passage = address ? address->passage : std::move(entry.shown);
      // The chapter's and the book's own notes are listed with every verse: shown apart.
      if (passage == chapterPassage || passage == bookPassage) continue;
      mark.notes.emplace_back(std::move(entry.code), std::move(passage));
    }
    if (!mark.notes.empty()) view.marks.push_back(std::move(mark));
  }
  for (const WebSet& set : Sets()) {
    if (!set.reachable) continue;
    const auto own = [&](const std::string& passage, std::vector<WebNote>& into) {
      const std::optional<NoteAddress> address = AddressOf(set.code, passage);
      if (!address) return;
      const NoteRead read = ReadNote(*address);
      if (read.lookup == NoteLookup::kFound) into.push_back(NoteOf(set.code, passage, read.text));
    };
    own(chapterPassage, view.chapterNotes);
    // A book of one chapter has one note for both: its book note.
    if (bookPassage != chapterPassage) own(bookPassage, view.bookNotes);
  }
  return view;
}

std::optional<PassageNotes> NotesGateway::NotesOf(std::string_view ref) {
  const ReferenceReading reading = ReadReference(ref);
  if (!reading.problem.empty() || reading.passages.size() != 1) return std::nullopt;
  PassageNotes answer;
  answer.passage = RangeAbbreviation(reading.passages.front(), kFullWidth);
  const WebNote whole = NoteOf("", answer.passage, "");
  answer.first = whole.first;
  answer.last = whole.last != 0 ? whole.last : whole.first;
  if (answer.first == 0) return std::nullopt;
  NoteResolver resolver(numbering_);
  std::set<std::string> seen;
  for (VerseIndex index = answer.first; index != 0 && index <= answer.last; ++index) {
    const VerseTriple verse = numbering_.Decode(index);
    const NoteQueryRecord query{0, verse.book, verse.chapter, verse.verse};
    for (NoteListEntry& entry : SplitNoteList(TakeBlockText(GETNOTELIST(&query)).value_or(""))) {
      const std::optional<NoteAddress> address = resolver.Resolve(entry.code, entry.shown);
      if (!address || !seen.insert(address->Request()).second) continue;
      const NoteRead read = ReadNote(*address);
      if (read.lookup != NoteLookup::kFound) continue;
      answer.notes.push_back(NoteOf(address->code, address->passage, read.text));
    }
    if (index == numbering_.LastVerse()) break;
  }
  return answer;
}

// The library has no save on a condition: the note is read, compared and saved within one job
// of the library thread, so nothing of this process comes between; another process writing the
// same note between the read and the save is not seen.
ChangeOutcome NotesGateway::Save(std::string_view code, std::string_view ref,
                                 const std::optional<std::string>& expected,
                                 const std::string& text) {
  const std::optional<NoteAddress> address = AddressOf(code, ref);
  if (!address) return {ChangeResult::kFailed, std::nullopt, "the reference names no passage"};
  if (text.size() > VX_NOTE_MAX_LENGTH) {
    return {ChangeResult::kFailed, std::nullopt, "a note holds at most 29999 characters"};
  }
  const NoteRead now = ReadNote(*address);
  if (now.lookup == NoteLookup::kNoSet) {
    return {ChangeResult::kFailed, std::nullopt, UnknownCodeText(code)};
  }
  if (now.lookup == NoteLookup::kUnreadable) {
    return {ChangeResult::kFailed, std::nullopt, "the note could not be read"};
  }
  const std::optional<std::string> current =
      now.lookup == NoteLookup::kFound ? std::optional<std::string>(now.text) : std::nullopt;
  if (current != expected) return {ChangeResult::kChanged, current, ""};
  if (!SaveNote(*address, text)) {
    return {ChangeResult::kFailed, std::nullopt, "the library did not store the note"};
  }
  return {ChangeResult::kSaved, std::nullopt, ""};
}

ChangeOutcome NotesGateway::Delete(std::string_view code, std::string_view ref,
                                   const std::string& expected) {
  const std::optional<NoteAddress> address = AddressOf(code, ref);
  if (!address) return {ChangeResult::kFailed, std::nullopt, "the reference names no passage"};
  const NoteRead now = ReadNote(*address);
  if (now.lookup == NoteLookup::kNoSet) {
    return {ChangeResult::kFailed, std::nullopt, UnknownCodeText(code)};
  }
  if (now.lookup != NoteLookup::kFound || now.text != expected) {
    return {ChangeResult::kChanged,
            now.lookup == NoteLookup::kFound ? std::optional<std::string>(now.text) : std::nullopt,
            ""};
  }
  if (!DeleteNote(*address)) {
    return {ChangeResult::kFailed, std::nullopt, "the library did not delete the note"};
  }
  return {ChangeResult::kDeleted, std::nullopt, ""};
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

bool NotesGateway::Search(const std::string& text, const SearchListener& listener) {
  struct Poll {
    const SearchListener& listener;
    static std::uint16_t Answer(void* user, const char* progress) {
      const SearchListener& listener = static_cast<Poll*>(user)->listener;
      listener.progress(progress == nullptr ? "" : progress);
      return listener.stopWanted() ? 1 : 0;
    }
  } poll{listener};
  VxSetQuitHandler(&Poll::Answer, &poll);
  NoteResolver resolver(numbering_);
  std::set<std::string> seen;
  NoteSearch search(text, std::nullopt, false);
  bool stopped = false;
  while (const std::optional<SearchHit> hit = search.Next()) {
    const std::optional<NoteAddress> address = resolver.Resolve(hit->code, hit->shown);
    if (address && seen.insert(address->Request()).second) {
      const NoteRead read = ReadNote(*address);
      if (read.lookup == NoteLookup::kFound) {
        const MatchLine line = LineAroundMatch(read.text, hit->position, text.size());
        listener.found({address->code, address->passage, line.before + line.match + line.after,
                        LinkOf(address->passage)});
      }
    }
    if (listener.stopWanted()) {
      stopped = true;
      break;
    }
  }
  VxSetQuitHandler(nullptr, nullptr);
  return stopped || search.Stopped();
}

}  // namespace vellix::cli
