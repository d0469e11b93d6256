#include "web/notes_gateway.h"

#include <algorithm>
#include <set>

#include "config/vellix_configuration.h"
#include "host/library_block.h"
#include "host/note_address.h"
#include "host/note_history.h"
#include "host/note_search.h"
#include "host/note_set_codes.h"
#include "host/note_sets.h"
#include "host/passage_notes.h"
#include "host/word_search.h"
#include "passages/library_text.h"
#include "passages/reference_spelling.h"
#include "text/match_line.h"
#include "text/unicode_sequence.h"
#include "vellixdb/vellixdb.h"
#include "web/reference_links.h"

namespace vellix::cli {
namespace {

// A passage in numbers. Zero means not named: the code below takes a book of 0 as no passage and a
// start verse of 0 as no verse to index.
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
    // A chapter number is added because the name is tested as a reference; a form that reads as
    // another book, or as none, is passed over and the next width tried.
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

// Links a run by its first verse: chapter 8, verses 28 to 39, gives a link ending in "/8/28". A
// whole book goes to its chapter 1, and a passage that yields no book gives an empty link.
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
    // An end that indexes before the start is stored as 0; NotesOf then uses the first verse as
    // the end.
    note.last = last >= note.first ? last : 0;
  }
  return note;
}

namespace {

// Adds notes to the count of code in counts, a new entry at the end for a code not there yet.
void AddCount(std::vector<std::pair<std::string, std::int64_t>>& counts, const std::string& code,
              std::int64_t notes) {
  const auto set = std::find_if(counts.begin(), counts.end(),
                                [&](const auto& counted) { return counted.first == code; });
  if (set == counts.end()) {
    counts.emplace_back(code, notes);
  } else {
    set->second += notes;
  }
}

WebProblem NamesNoPassage(std::string_view ref, const char* what) {
  return {WebFailure::kUnread, "\"" + std::string(ref) + "\" names no " + what};
}

const WebProblem kNotesUnread{WebFailure::kLibraryFailed, "the library could not read the notes"};

}  // namespace

WebAnswer<ChapterView> NotesGateway::Chapter(std::string_view ref) {
  const ReferenceReading reading = ReadReference(ref);
  if (!reading.problem.empty() || reading.passages.empty()) return NamesNoPassage(ref, "passage");
  const RangeValues range = RangeOf(reading.passages.front());
  if (range.book == 0) return NamesNoPassage(ref, "passage");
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
  // The marks of every set, from which the chapter's and the book's own notes are taken, since
  // they are shown apart: only when there is one are the notes of the chapter read, with texts.
  const std::optional<ChapterMarks> marks = MarksOfChapterBySet(range.book, view.chapter, "");
  if (!marks) return kNotesUnread;
  std::vector<std::pair<std::string, std::int64_t>> ownNotesPerSet;
  if (marks->chapterNote || marks->bookNote) {
    const std::optional<PassageNotes> found =
        NotesOfPassage(chapterPassage, "", std::uint32_t{VX_NOTE_MAX_LENGTH});
    if (!found) return kNotesUnread;
    for (const PassageNote& note : found->notes) {
      if (note.ref != chapterPassage && note.ref != bookPassage) continue;
      (note.ref == chapterPassage ? view.chapterNotes : view.bookNotes)
          .push_back(NoteOf(note.code, note.ref, note.text));
      AddCount(ownNotesPerSet, note.code, 1);
    }
  }
  // The sets' marks of each verse, by code, without the own notes, which cover every verse.
  std::vector<VerseMark> byVerse(view.verses);
  for (const SetVerseMark& mark : marks->marks) {
    if (mark.verse == 0 || mark.verse > view.verses) continue;
    AddCount(byVerse[mark.verse - 1].notesPerSet, mark.code, mark.notes);
  }
  for (std::uint16_t verse = 1; verse <= view.verses; ++verse) {
    VerseMark& mark = byVerse[verse - 1];
    mark.verse = verse;
    for (const auto& [code, own] : ownNotesPerSet) AddCount(mark.notesPerSet, code, -own);
    std::erase_if(mark.notesPerSet, [](const auto& counted) { return counted.second <= 0; });
    if (!mark.notesPerSet.empty()) view.marks.push_back(std::move(mark));
  }
  return view;
}

WebAnswer<WebPassageNotes> NotesGateway::NotesOf(std::string_view ref) {
  const ReferenceReading reading = ReadReference(ref);
  if (!reading.problem.empty() || reading.passages.size() != 1) {
    return NamesNoPassage(ref, "verse or run of verses");
  }
  WebPassageNotes answer;
  answer.passage = RangeAbbreviation(reading.passages.front(), kFullWidth);
  const WebNote whole = NoteOf("", answer.passage, "");
  answer.first = whole.first;
  answer.last = whole.last != 0 ? whole.last : whole.first;
  if (answer.first == 0) return NamesNoPassage(ref, "verse or run of verses");
  const std::optional<PassageNotes> found =
      NotesOfPassage(answer.passage, "", std::uint32_t{VX_NOTE_MAX_LENGTH});
  if (!found) return kNotesUnread;
  // In vellix's one order of notes (host/note_order.h), as NotesOfPassage gives them.
  const std::vector<PassageNote>& notes = found->notes;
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

// The outcome of VxSaveNoteIf or VxDeleteNoteIf that did not fail: the note's text now when it
// had changed meanwhile.
ChangeOutcome OutcomeOf(VxNoteChange change, const NoteAddress& address) {
  ChangeOutcome outcome{change, std::nullopt, {}};
  if (change == VX_CHANGE_CHANGED_MEANWHILE) outcome.current = CurrentText(address);
  return outcome;
}

// The version that brings back the text a delete at address just removed: the newest delete of
// that text in the note's history (another process may have changed the note since). 0 when the
// history does not hold it, or cannot be read.
std::int64_t DeleteVersion(const NoteAddress& address, const std::string& deleted) {
  for (const NoteVersionRead& read :
       NoteVersions(address).value_or(std::vector<NoteVersionRead>{})) {
    if (read.kind == VX_KIND_DELETED && read.text == deleted) return read.version;
  }
  return 0;
}

ChangeOutcome Refused(WebFailure failure, std::string message) {
  return {VX_CHANGE_FAILED, std::nullopt, {failure, std::move(message)}};
}

// Whether a text holds a zero byte. The library reads every text as a C text, up to that byte,
// and no note's text holds one: an expected text holding one is never the note (handed on, it
// would compare cut, "kept\0..." as "kept"), and a text to save holding one cannot be stored.
bool HoldsZeroByte(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

ChangeOutcome NotesGateway::FailedChange(std::string_view code, std::size_t boxesBefore,
                                         const char* failed) const {
  // A code that no open set has is the one failure of a conditional delete without a box, and of
  // a save with the box that says so. A set that another program keeps locked is left out of the
  // open sets, so its code is among those.
  const bool boxShown = session_.BoxCount() != boxesBefore;
  if (boxShown && !session_.LastBoxText().starts_with("No open note file has the code")) {
    return Refused(WebFailure::kLibraryFailed, failed);
  }
  if (!session_.LockedSets().empty()) {
    std::string locked;
    for (const std::string& name : session_.LockedSets()) {
      locked += (locked.empty() ? "" : ", ") + name;
    }
    return Refused(WebFailure::kLocked, UnknownCodeText(code) + "; another program keeps " +
                                            locked + " locked, which may have it");
  }
  return Refused(WebFailure::kNoSuchSet, UnknownCodeText(code));
}

// The library tests the note and writes it in one write transaction, so no other process can
// change it in between.
ChangeOutcome NotesGateway::Save(std::string_view code, std::string_view ref,
                                 const std::optional<std::string>& expected,
                                 const std::string& text) {
  const std::optional<NoteAddress> address = AddressOf(code, ref);
  if (!address) return Refused(WebFailure::kUnread, "the reference names no passage");
  if (text.size() > VX_NOTE_MAX_LENGTH) {
    return Refused(WebFailure::kUnread, "a note holds at most 29999 characters");
  }
  // The library takes the text as a C text, which ends at a zero byte: handed on, the part
  // before it would be stored and the save reported done.
  if (HoldsZeroByte(text)) {
    return Refused(WebFailure::kUnread,
                   "the text holds a zero byte, which a note cannot hold; nothing was saved");
  }
  if (expected && HoldsZeroByte(*expected)) {
    return OutcomeOf(VX_CHANGE_CHANGED_MEANWHILE, *address);
  }
  session_.BeforeChange();  // the day's snapshot first; its boxes are not this call's
  const std::size_t boxes = session_.BoxCount();
  const VxNoteChange change = SaveNoteIf(*address, expected, text);
  if (change == VX_CHANGE_FAILED) {
    return FailedChange(code, boxes, "the library did not store the note");
  }
  return OutcomeOf(change, *address);
}

ChangeOutcome NotesGateway::Delete(std::string_view code, std::string_view ref,
                                   const std::string& expected) {
  const std::optional<NoteAddress> address = AddressOf(code, ref);
  if (!address) return Refused(WebFailure::kUnread, "the reference names no passage");
  if (HoldsZeroByte(expected)) return OutcomeOf(VX_CHANGE_CHANGED_MEANWHILE, *address);
  session_.BeforeChange();
  const std::size_t boxes = session_.BoxCount();
  const VxNoteChange change = DeleteNoteIf(*address, expected);
  if (change == VX_CHANGE_FAILED) {
    return FailedChange(code, boxes, "the library did not delete the note");
  }
  ChangeOutcome outcome = OutcomeOf(change, *address);
  if (change == VX_CHANGE_DELETED) outcome.version = DeleteVersion(*address, expected);
  return outcome;
}

std::optional<WebProblem> NotesGateway::UnknownSet(std::string_view code) const {
  if (code.empty()) return std::nullopt;
  for (const WebSet& set : Sets()) {
    if (set.code == code) return std::nullopt;
  }
  // A code that names no open set reads as an empty history: said apart, as a change says it.
  return WebProblem{WebFailure::kNoSuchSet, UnknownCodeText(code)};
}

WebAnswer<WebNoteHistory> NotesGateway::History(std::string_view code, std::string_view ref) {
  const std::optional<NoteAddress> address = AddressOf(code, ref);
  if (!address) return NamesNoPassage(ref, "passage");
  if (std::optional<WebProblem> problem = UnknownSet(code)) return *problem;
  std::optional<std::vector<NoteVersionRead>> versions = NoteVersions(*address);
  if (!versions) {
    return WebProblem{WebFailure::kLibraryFailed, "the library could not read the history"};
  }
  WebNoteHistory history{address->code, address->passage, std::nullopt, {}};
  for (NoteVersionRead& read : *versions) {
    // The text the note holds now is its first version, 0, when it has one.
    if (read.version == 0) history.current = read.text;
    history.versions.push_back({read.version, read.time, read.kind, std::move(read.text)});
  }
  return history;
}

WebAnswer<std::vector<WebTrashedNote>> NotesGateway::Trash(std::string_view code) {
  if (std::optional<WebProblem> problem = UnknownSet(code)) return *problem;
  const std::optional<std::vector<TrashedNote>> deleted = DeletedNotes(code);
  if (!deleted) {
    return WebProblem{WebFailure::kLibraryFailed, "the library could not read the trash"};
  }
  std::vector<WebTrashedNote> trash;
  for (const TrashedNote& note : *deleted) {
    trash.push_back({NoteOf(note.code, note.ref, note.text), note.version, note.time});
  }
  return trash;
}

ChangeOutcome NotesGateway::Restore(std::string_view code, std::string_view ref,
                                    std::int64_t version,
                                    const std::optional<std::string>& expected) {
  const std::optional<NoteAddress> address = AddressOf(code, ref);
  if (!address) return Refused(WebFailure::kUnread, "the reference names no passage");
  if (expected && HoldsZeroByte(*expected)) {
    return OutcomeOf(VX_CHANGE_CHANGED_MEANWHILE, *address);
  }
  session_.BeforeChange();
  const std::size_t boxes = session_.BoxCount();
  const VxNoteChange change = RestoreNote(*address, version, expected);
  if (change == VX_CHANGE_FAILED) {
    // "The version <n> of <reference> is not in its history."
    if (session_.BoxCount() != boxes && session_.LastBoxText().starts_with("The version ")) {
      return Refused(WebFailure::kNoSuchVersion, session_.LastBoxText());
    }
    return FailedChange(code, boxes, "the library did not restore the note");
  }
  return OutcomeOf(change, *address);
}

std::vector<WebSet> NotesGateway::Sets() const {
  std::vector<WebSet> sets;
  // The open sets: the page reads and writes only those.
  for (const LibraryNoteSet& set : ListNoteSets(0).value_or(std::vector<LibraryNoteSet>{})) {
    if (set.state != VX_SET_OPEN) continue;
    const bool reachable = (set.flags & (VX_SET_NO_CODE | VX_SET_CODE_TAKEN)) == 0 &&
                           set.code.size() == kCodeLength && !session_.IsLocked(set.name);
    sets.push_back({set.name, set.code, reachable});
  }
  return sets;
}

// Made and listed as vellix create makes and lists a set, by the library under the
// configuration's lock; then the files are opened again, the new set with them.
std::optional<WebProblem> NotesGateway::CreateSet(const std::string& name) {
  if (const std::optional<std::string> nameProblem = NoteSetNameProblem(name)) {
    return WebProblem{WebFailure::kUnread, *nameProblem};
  }
  const std::size_t boxes = session_.BoxCount();
  if (MakeNoteSet(name, std::nullopt).result == VX_SET_NOT_MADE) {
    if (session_.BoxCount() == boxes) {
      return WebProblem{WebFailure::kLibraryFailed, "the library did not make the note set"};
    }
    // The library's box says why: a set or a file of that name is there, or the configuration's
    // lock could not be had, or the library failed.
    const std::string why = session_.LastBoxText();
    const WebFailure failure = why.find("already") != std::string::npos ? WebFailure::kTaken
                               : why.find("lock could not be had") != std::string::npos
                                   ? WebFailure::kLocked
                                   : WebFailure::kLibraryFailed;
    return WebProblem{failure, why};
  }
  std::string problem;
  if (!session_.Reopen(&problem)) return WebProblem{WebFailure::kLibraryFailed, problem};
  return std::nullopt;
}

WebAnswer<SearchPageEnd> NotesGateway::SearchPage(const std::string& text, SearchPlace after,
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
  if (!page)
    return WebProblem{WebFailure::kLibraryFailed, "the library could not search the notes"};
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

namespace {

// A hit's text as the page reads it, UTF-8: a text the library read as Windows-1252 becomes its
// UTF-8, every match moved onto the same characters there (a match ends where the character of
// its last byte does).
void ShowAsUtf8(WordFound& hit) {
  if (IsWellFormedUtf8(hit.text)) return;
  std::vector<std::uint32_t> starts;
  hit.text = Windows1252AsUtf8(hit.text, starts);
  const std::size_t bytes = starts.size() - 1;
  for (auto& [offset, length] : hit.matches) {
    const std::size_t begin = std::min<std::size_t>(offset, bytes);
    const std::size_t end = std::min<std::size_t>(std::size_t{offset} + length, bytes);
    offset = starts[begin];
    length = starts[end] - starts[begin];
  }
}

}  // namespace

WebAnswer<WordPageEnd> NotesGateway::WordSearchPage(
    const std::string& query, std::uint16_t flags, const VxWordPosition& after,
    const std::function<void(const WordFound&)>& found, const std::function<bool()>& stopWanted) {
  WordPageEnd end{false, false, after, 0};
  // A page is one call of the library, which polls no quit handler: a stop that came before it
  // is the only one there is to heed.
  if (stopWanted()) {
    end.stopped = end.more = true;
    return end;
  }
  WordSearch search(query, "", "", flags, kSearchPageHits);
  search.GoOnAfter(after);
  const std::size_t boxes = session_.BoxCount();
  const std::optional<WordPage> page = search.NextPage();
  if (!page) {
    if (session_.BoxCount() == boxes) {
      return WebProblem{WebFailure::kLibraryFailed, "the library could not search the notes"};
    }
    const std::string& why = session_.LastBoxText();
    return WebProblem{
        why.starts_with("The word search ") ? WebFailure::kUnread : WebFailure::kLibraryFailed,
        why};
  }
  end.more = page->more;
  end.after = search.Position();
  for (const WordHitOfPage& record : page->hits) {
    WordFound hit{record.code, record.ref,  LinkOf(record.ref), RangeOf(record.ref).book,
                  "",          record.text, record.matches,     record.score};
    if (hit.book != 0) hit.bookName = BookOf(hit.book).name;
    ShowAsUtf8(hit);
    found(hit);
    ++end.found;
  }
  return end;
}

}  // namespace vellix::cli
