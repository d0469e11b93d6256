// The JSON of vellix serve's API: the shape of every answer the page reads, and the members of the
// requests it sends, read with the problem a malformed one answers with. The server's handlers
// only pass these on; the page's scripts (page/) read exactly these names.
#ifndef VELLIX_CLI_WEB_WEB_JSON_H
#define VELLIX_CLI_WEB_WEB_JSON_H

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bibletext/bible_text.h"
#include "web/notes_gateway.h"

namespace vellix::cli {

using nlohmann::json;

// What a chapter's answer says of the Bible text beside its verses.
struct ChapterTexts {
  BibleText* text = nullptr;   // the verse texts, if any
  bool textsPossible = false;  // whether this vellix could show a Bible text at all
};

json BookJson(const BookEntry& book);
json BooksJson(const std::vector<BookEntry>& books);
// The chapter with its marks, own notes and, when texts.text is set, the text of each verse.
json ChapterJson(const ChapterView& view, const ChapterTexts& texts);
json PassageNotesJson(const WebPassageNotes& notes);
json PartsJson(const std::vector<TextPart>& parts);
json SetsJson(const std::vector<WebSet>& sets);
// {"result": "saved" | "deleted" | "changed" | "failed"}, with "current" for a change met,
// "error" for a failure and "version" (what a restore takes to undo it, 0: none) for a delete.
json OutcomeJson(const ChangeOutcome& outcome);
// A note's history: {"code", "passage", "current" (null: no note now), "versions": [{"version",
// "time" (seconds, 0: not known), "when" (as vellix log shows it), "kind", "text"}]}, newest first.
json HistoryJson(const WebNoteHistory& history);
// {"notes": [...]}: each a note as a passage's notes hold it, with "version", "time" and "when".
json TrashJson(const std::vector<WebTrashedNote>& trash);
json SearchHitJson(const SearchFound& hit);
json SearchProgressJson(std::string_view at);
json SearchEndJson(const SearchPageEnd& end);
// {"type": "hit", "code", "passage", "link", "book", "bookName", "text", "matches": [{"offset",
// "length"}], "score"}: offsets and lengths count the bytes of the UTF-8 text.
json WordHitJson(const WordFound& hit);
// {"type": "end", "stopped", "found", "more", "after"}, after as WordPlaceMember reads it.
json WordEndJson(const WordPageEnd& end);
json ErrorJson(const std::string& message);

// The request's body as a JSON object, or the problem.
std::optional<json> BodyObject(const std::string& body, std::string* problem);
// A string member, or the problem when it is missing or no string.
std::optional<std::string> StringMember(const json& body, const char* name, std::string* problem);
// An optional string member: nullopt inside when it is missing or null; the problem when it is
// of another type.
std::optional<std::optional<std::string>> OptionalStringMember(const json& body, const char* name,
                                                               std::string* problem);

// The member "version" of a restore: a whole number above 0, or the problem.
std::optional<std::int64_t> VersionMember(const json& body, std::string* problem);

// The note a change names: its set's code and its passage ("code" and "passage").
struct NoteNamed {
  std::string code, passage;
};
std::optional<NoteNamed> NoteNamedBy(const json& body, std::string* problem);

// The optional member "after" of a search, the place the page goes on after: an object of the
// numbers first, last (verses, below 65536) and file; the start when it is missing or null.
std::optional<SearchPlace> SearchPlaceMember(const json& body, std::string* problem);

// An optional member that is true or false; fallback when it is missing or null, the problem when
// it is of another type.
std::optional<bool> OptionalBoolMember(const json& body, const char* name, bool fallback,
                                       std::string* problem);

// The optional member "after" of a word search, where its last page ended: an object of the
// numbers first, last (verses, below 65536), file, given (below 2^32) and score, as the end of
// that page gave it; the start when it is missing or null.
std::optional<VxWordPosition> WordPlaceMember(const json& body, std::string* problem);

// The text of a JSON value as one line, with bytes that are no UTF-8 replaced.
std::string JsonLine(const json& value);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_WEB_WEB_JSON_H
