// NotesGateway: every library call of the web host, in the terms the page asks for. The server
// and the page know only these operations and their records; how each one is made of the
// library's exports is this class's business alone. Call it on the library thread only (see
// LibraryThread): the library is single-threaded and its handlers run on the caller's thread.
#ifndef VELLIX_CLI_WEB_NOTES_GATEWAY_H
#define VELLIX_CLI_WEB_NOTES_GATEWAY_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/note_search.h"
#include "host/note_session.h"
#include "passages/verse_numbering.h"
#include "vellixdb/vellixdb.h"
#include "web/reference_links.h"

namespace vellix::cli {

struct WebNote {
  std::string code;
  std::string passage;             // the full reference, such as Romans 8:28-39
  VerseIndex first = 0, last = 0;  // 0 for a note on a whole book or chapter of no verse
  std::string text;
  std::vector<TextPart> parts;  // text, cut at the references it holds
};

struct BookEntry {
  std::uint16_t book = 0;
  std::string name;  // the full name
  std::string key;   // the short name used in the page's address, which reads back as the book
  std::uint16_t chapters = 0;
};

struct VerseMark {
  std::uint16_t verse = 0;
  // How many notes of each set cover the verse, by code: the page counts the sets it shows, and
  // reads the notes themselves only for the verse the pointer rests on.
  std::vector<std::pair<std::string, std::int64_t>> notesPerSet;
};

struct ChapterView {
  BookEntry book;
  std::uint16_t chapter = 0;
  std::uint16_t verses = 0;
  std::uint16_t firstVerse = 0, lastVerse = 0;  // the verses the reference named; 0 for none
  std::vector<VerseMark> marks;                 // only verses that a note covers
  std::vector<WebNote> chapterNotes, bookNotes;
};

struct WebPassageNotes {
  std::string passage;  // the full reference of the verse or run
  VerseIndex first = 0, last = 0;
  std::vector<WebNote> notes;
};

struct WebSet {
  std::string name;
  std::string code;  // "" for a set without a code
  bool reachable = false;
};

// Why the gateway gave no answer, or did not make a change. The server answers each kind with an
// HTTP status of its own, so a page or a script tells a request it got wrong from a set that is
// not there or a library that failed.
enum class WebFailure {
  kUnread,         // the request names no passage, or no set name vellix takes (400)
  kNoSuchSet,      // no open set has the code (404)
  kTaken,          // a set of that name, or a file in its place, is there already (409)
  kLocked,         // another program keeps a set locked, which the call needed (423)
  kNoSuchVersion,  // a restore of a version that is not one of the note's texts (404)
  kLibraryFailed,  // the library failed; it has said why on standard error (500)
};

struct WebProblem {
  WebFailure failure = WebFailure::kLibraryFailed;
  std::string message;
};

// An answer of the gateway, or why there is none.
template <typename Answer>
using WebAnswer = std::variant<Answer, WebProblem>;

struct ChangeOutcome {
  VxNoteChange result = VX_CHANGE_FAILED;
  // VX_CHANGE_CHANGED_MEANWHILE: the note's text now, nullopt when it is gone.
  std::optional<std::string> current;
  WebProblem problem;  // VX_CHANGE_FAILED: why
  // VX_CHANGE_DELETED: the version that brings the deleted text back (Restore), 0 when the
  // history does not hold it.
  std::int64_t version = 0;
};

// One text of a note's history, as VxNoteVersions gives it.
struct WebVersion {
  std::int64_t version = 0;  // what Restore takes; 0 for the text the note holds now
  std::int64_t time = 0;     // seconds since 1970 UTC; 0 when the history does not tell
  std::uint32_t kind = 0;    // VxChangeKind
  std::string text;
};

struct WebNoteHistory {
  std::string code;
  std::string passage;                 // the full reference
  std::optional<std::string> current;  // the note's text now; nullopt when it has none
  std::vector<WebVersion> versions;    // newest first
};

// A deleted note of the trash: its note as it was, and the delete.
struct WebTrashedNote {
  WebNote note;
  std::int64_t version = 0;  // what Restore takes to bring it back
  std::int64_t time = 0;     // when it was deleted (0: not known)
};

struct SearchFound {
  std::string code, passage, line;
  std::string link;  // as TextPart's
};

// What a running page of a search tells and asks: its hits, progress as it comes, and whether to
// stop.
struct SearchListener {
  std::function<void(const SearchFound&)> found;
  std::function<void(std::string_view progress)> progress;
  std::function<bool()> stopWanted;
};

// How many hits a page of the search holds at most.
inline constexpr std::uint32_t kSearchPageHits = 50;

// How a page of a search ended: stopped, or with more hits after it, and where the next page goes
// on after.
struct SearchPageEnd {
  bool stopped = false;
  bool more = false;
  SearchPlace after;
  std::size_t found = 0;
};

// A hit of the word search: its note, the book it begins in (the page groups hits by book), and
// every match as a byte offset and length into text.
struct WordFound {
  std::string code, passage;
  std::string link;  // as TextPart's
  std::uint16_t book = 0;
  std::string bookName;
  // The note's whole text in UTF-8. A text stored in another encoding, which the library reads as
  // Windows-1252, comes as its UTF-8, the matches moved onto it: the page reads UTF-8 alone.
  std::string text;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> matches;  // offset, length
  double score = 0;
};

// How a page of a word search ended: with more hits after it or not, where the next page goes on
// after, and stopped when a stop came before the library was asked (a page is one call).
struct WordPageEnd {
  bool stopped = false;
  bool more = false;
  VxWordPosition after{};
  std::size_t found = 0;
};

class NotesGateway {
 public:
  explicit NotesGateway(NoteSession& session);

  std::vector<BookEntry> Books() const;
  // The chapter a reference names (its first verse's), with the marks of every verse a note of a
  // reachable set covers and the chapter's and book's own notes.
  WebAnswer<ChapterView> Chapter(std::string_view ref);
  // Every note that applies to a verse of the reference (a verse or a run of verses), each once.
  WebAnswer<WebPassageNotes> NotesOf(std::string_view ref);
  // Saves text as the note of the set on ref only when the note is still expected (nullopt: when
  // there is none); an expected text holding a zero byte is never the note (changed meanwhile).
  // The library tells a code that no open set has by its failure (a save's box says so, a delete
  // shows none): nothing is read before the change.
  ChangeOutcome Save(std::string_view code, std::string_view ref,
                     const std::optional<std::string>& expected, const std::string& text);
  // A delete's outcome tells the version that brings the note back, for the page's undo.
  ChangeOutcome Delete(std::string_view code, std::string_view ref, const std::string& expected);
  // Every version of the note of the set on ref, newest first, with the text it holds now.
  WebAnswer<WebNoteHistory> History(std::string_view code, std::string_view ref);
  // The deleted notes of the open set with code ("": of every open set), newest delete first.
  WebAnswer<std::vector<WebTrashedNote>> Trash(std::string_view code);
  // Saves the text of version (from History, Trash or a delete) again as the note of the set on
  // ref, only when the note is still expected (nullopt: when there is none, as for a deleted
  // note); VX_CHANGE_SAVED when stored.
  ChangeOutcome Restore(std::string_view code, std::string_view ref, std::int64_t version,
                        const std::optional<std::string>& expected);
  std::vector<WebSet> Sets() const;
  // Makes a set and lists it; the problem when it could not be made.
  std::optional<WebProblem> CreateSet(const std::string& name);
  // One page of the search of every reachable set for text (letters folded): at most
  // kSearchPageHits hits after the place after, in Bible order, each given to the listener. The
  // page ends early when stopWanted, with the hits it is sure of.
  WebAnswer<SearchPageEnd> SearchPage(const std::string& text, SearchPlace after,
                                      const SearchListener& listener);
  // One page of the word search of every reachable set (VxSearchWords with flags, see its
  // contract): at most kSearchPageHits hits after the place after, each given to found. A query
  // the library cannot read is kUnread with the library's message; a failure to search is
  // kLibraryFailed, with the library's message when it gave one.
  WebAnswer<WordPageEnd> WordSearchPage(const std::string& query, std::uint16_t flags,
                                        const VxWordPosition& after,
                                        const std::function<void(const WordFound&)>& found,
                                        const std::function<bool()>& stopWanted);
  // The text cut at the references it holds.
  std::vector<TextPart> Parts(std::string_view text) const;

 private:
  WebNote NoteOf(const std::string& code, const std::string& passage, const std::string& text);
  BookEntry BookOf(std::uint16_t book) const;
  std::string LinkOf(std::string_view passage) const;
  // The outcome of a failed change: no open set has the code (or the set that has it is locked),
  // or the library failed otherwise.
  ChangeOutcome FailedChange(std::string_view code, std::size_t boxesBefore,
                             const char* failed) const;
  // The problem of a read of a set's history when no open set has code; nullopt when one has.
  std::optional<WebProblem> UnknownSet(std::string_view code) const;

  NoteSession& session_;
  VerseNumbering numbering_;
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_WEB_NOTES_GATEWAY_H
