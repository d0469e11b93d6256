/*
 * Turns the gateway's answers into the JSON the page reads, and reads the members of the page's
 * request bodies back into typed values. The writers are plain conversions that nest: a chapter or
 * a history is built from the converters of its notes, parts and marks. The readers share one
 * convention: on bad input they put a message in *problem and return nullopt, and BodyObject comes
 * first, because the others look members up in the object it gives. The place a search page ends
 * at is written as "after" with the same member names that the place readers expect, so the page
 * can send it back unchanged to get the next page.
 */
#include "web/web_json.h"

#include "host/note_history.h"

namespace vellix::cli {
namespace {

// A plain piece has no "link" member at all, rather than an empty one, so the presence of the
// member marks a reference.
json PartJson(const TextPart& part) {
  return part.link.empty() ? json{{"text", part.text}}
                           : json{{"text", part.text}, {"link", part.link}};
}

json NoteJson(const WebNote& note) {
  return {{"code", note.code}, {"passage", note.passage}, {"first", note.first},
          {"last", note.last}, {"text", note.text},       {"parts", PartsJson(note.parts)}};
}

json NotesJson(const std::vector<WebNote>& notes) {
  // Started as an explicit array, as in the other list writers: a default json value is null, so a
  // note list without entries would come out as null instead of [].
  json list = json::array();
  for (const WebNote& note : notes) list.push_back(NoteJson(note));
  return list;
}

json MarksJson(const std::vector<VerseMark>& marks) {
  json list = json::array();
  for (const VerseMark& mark : marks) {
    json sets = json::array();
    for (const auto& [code, count] : mark.notesPerSet) {
      sets.push_back({{"code", code}, {"notes", count}});
    }
    list.push_back({{"verse", mark.verse}, {"sets", sets}});
  }
  return list;
}

json SearchPlaceJson(const SearchPlace& place) {
  return {{"first", place.first}, {"last", place.last}, {"file", place.file}};
}

json WordPlaceJson(const VxWordPosition& place) {
  return {{"first", place.firstVerse},
          {"last", place.lastVerse},
          {"file", place.file},
          {"given", place.given},
          {"score", place.score}};
}

// The unsigned number name of the object place, at most most; nullopt when it is not one.
std::optional<std::uint64_t> PlaceNumber(const json& place, const char* name, std::uint64_t most) {
  if (!place.is_object()) return std::nullopt;
  const auto value = place.find(name);
  // The parser stores a whole number without a minus sign as unsigned, so -1, 2.5 and "7" are all
  // refused here.
  if (value == place.end() || !value->is_number_unsigned()) return std::nullopt;
  const auto read = value->get<std::uint64_t>();
  // The bound is what makes the callers' narrowing casts lossless: with most 0xFFFF, 65535 passes,
  // while 65536 is refused instead of wrapping to 0.
  return read <= most ? std::optional(read) : std::nullopt;
}

}  // namespace

json BookJson(const BookEntry& book) {
  return {{"book", book.book}, {"name", book.name}, {"key", book.key}, {"chapters", book.chapters}};
}

json BooksJson(const std::vector<BookEntry>& books) {
  json list = json::array();
  for (const BookEntry& book : books) list.push_back(BookJson(book));
  return {{"books", list}};
}

json ChapterJson(const ChapterView& view, const ChapterTexts& texts) {
  // Stays an empty array when no Bible text is open. Otherwise it holds one entry for each verse
  // from 1 to view.verses, so verse 3 is at index 2.
  json verseTexts = json::array();
  if (texts.text != nullptr) {
    for (std::uint16_t verse = 1; verse <= view.verses; ++verse) {
      const std::optional<std::string> text =
          texts.text->Verse(view.book.book, view.chapter, verse);
      // A verse the text does not have becomes null instead of being skipped; leaving it out would
      // shift each later verse to the wrong index.
      verseTexts.push_back(text ? json(*text) : json(nullptr));
    }
  }
  return {{"book", BookJson(view.book)},
          {"chapter", view.chapter},
          {"texts", verseTexts},
          {"textName", texts.text ? texts.text->Name() : ""},
          {"textsPossible", texts.textsPossible},
          {"verses", view.verses},
          {"firstVerse", view.firstVerse},
          {"lastVerse", view.lastVerse},
          {"marks", MarksJson(view.marks)},
          {"chapterNotes", NotesJson(view.chapterNotes)},
          {"bookNotes", NotesJson(view.bookNotes)}};
}

json PassageNotesJson(const WebPassageNotes& notes) {
  return {{"passage", notes.passage},
          {"first", notes.first},
          {"last", notes.last},
          {"notes", NotesJson(notes.notes)}};
}

json PartsJson(const std::vector<TextPart>& parts) {
  json list = json::array();
  for (const TextPart& part : parts) list.push_back(PartJson(part));
  return list;
}

json SetsJson(const std::vector<WebSet>& sets) {
  json list = json::array();
  for (const WebSet& set : sets) {
    list.push_back({{"name", set.name}, {"code", set.code}, {"reachable", set.reachable}});
  }
  return list;
}

json OutcomeJson(const ChangeOutcome& outcome) {
  switch (outcome.result) {
    case VX_CHANGE_SAVED:
      return {{"result", "saved"}};
    case VX_CHANGE_DELETED:
      // Version 0 tells the page that the history does not hold the deleted text, so there is
      // nothing to restore.
      return {{"result", "deleted"}, {"version", outcome.version}};
    case VX_CHANGE_CHANGED_MEANWHILE:
      // A null "current" means the note is gone, which differs from "", a note whose text is
      // empty.
      return {{"result", "changed"},
              {"current", outcome.current ? json(*outcome.current) : json(nullptr)}};
    // Takes VX_CHANGE_FAILED and any result not named above, so an unexpected value is reported as
    // a failure and not as a stored change.
    default:
      return {{"result", "failed"}, {"error", outcome.problem.message}};
  }
}

json HistoryJson(const WebNoteHistory& history) {
  json versions = json::array();
  for (const WebVersion& version : history.versions) {
    versions.push_back({{"version", version.version},
                        {"time", version.time},
                        {"when", ChangeTimeText(version.time)},
                        {"kind", ChangeKindName(version.kind)},
                        {"text", version.text}});
  }
  return {{"code", history.code},
          {"passage", history.passage},
          {"current", history.current ? json(*history.current) : json(nullptr)},
          {"versions", versions}};
}

json TrashJson(const std::vector<WebTrashedNote>& trash) {
  json notes = json::array();
  for (const WebTrashedNote& deleted : trash) {
    // Begins with the members of an ordinary note and adds those of the delete, so the page can
    // read a trashed note as it reads any other.
    json note = NoteJson(deleted.note);
    note["version"] = deleted.version;
    note["time"] = deleted.time;
    note["when"] = ChangeTimeText(deleted.time);
    notes.push_back(std::move(note));
  }
  return {{"notes", notes}};
}

json SearchHitJson(const SearchFound& hit) {
  return {{"type", "hit"},
          {"code", hit.code},
          {"passage", hit.passage},
          {"line", hit.line},
          {"link", hit.link}};
}

json SearchProgressJson(std::string_view at) {
  return {{"type", "progress"}, {"at", std::string(at)}};
}

// "type" sets this object apart from the hits and progress of the same search. "after" is written
// even when "more" is false.
json SearchEndJson(const SearchPageEnd& end) {
  return {{"type", "end"},
          {"stopped", end.stopped},
          {"found", end.found},
          {"more", end.more},
          {"after", SearchPlaceJson(end.after)}};
}

json WordHitJson(const WordFound& hit) {
  json matches = json::array();
  // Offsets and lengths count bytes of the UTF-8 text, not characters: in "Zoë prays" the match
  // "prays" has offset 5, because ë takes two bytes, and length 5. A reader that indexes by
  // character has to convert them.
  for (const auto& [offset, length] : hit.matches) {
    matches.push_back({{"offset", offset}, {"length", length}});
  }
  return {{"type", "hit"},    {"code", hit.code},   {"passage", hit.passage},
          {"link", hit.link}, {"book", hit.book},   {"bookName", hit.bookName},
          {"text", hit.text}, {"matches", matches}, {"score", hit.score}};
}

json WordEndJson(const WordPageEnd& end) {
  return {{"type", "end"},
          {"stopped", end.stopped},
          {"found", end.found},
          {"more", end.more},
          {"after", WordPlaceJson(end.after)}};
}

json ErrorJson(const std::string& message) { return {{"error", message}}; }

std::optional<json> BodyObject(const std::string& body, std::string* problem) {
  // The false turns exceptions off: malformed text gives a discarded value, which the next check
  // refuses together with valid JSON that is no object, such as [1].
  json parsed = json::parse(body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    *problem = "the request body is no JSON object";
    return std::nullopt;
  }
  return parsed;
}

std::optional<std::string> StringMember(const json& body, const char* name, std::string* problem) {
  const auto member = body.find(name);
  // An empty string is accepted; a missing member, null or a value of another type is not.
  if (member == body.end() || !member->is_string()) {
    *problem = std::string("the request needs the text \"") + name + "\"";
    return std::nullopt;
  }
  return member->get<std::string>();
}

// The two optionals mean different things. The outer one is empty when the member is there but is
// no text, with *problem set; the inner one is empty when the member is absent or null, which is a
// valid way to say there is no text.
std::optional<std::optional<std::string>> OptionalStringMember(const json& body, const char* name,
                                                               std::string* problem) {
  const auto member = body.find(name);
  if (member == body.end() || member->is_null()) return std::optional<std::string>();
  std::optional<std::string> text = StringMember(body, name, problem);
  // Needed although text is returned just below: returning an empty text would fill the outer
  // optional with an empty inner one, and a wrong type would pass for an absent member.
  if (!text) return std::nullopt;
  return text;
}

std::optional<std::int64_t> VersionMember(const json& body, std::string* problem) {
  const auto member = body.find("version");
  // 0 is refused because it stands for the text the note holds now, not for one to restore. A
  // number too large for 64 signed bits, such as 9223372036854775808, turns negative in the
  // conversion and is refused by the same test.
  if (member == body.end() || !member->is_number_integer() || member->get<std::int64_t>() <= 0) {
    *problem = "a restore needs \"version\", a version's number from the note's history";
    return std::nullopt;
  }
  return member->get<std::int64_t>();
}

std::optional<NoteNamed> NoteNamedBy(const json& body, std::string* problem) {
  std::optional<std::string> code = StringMember(body, "code", problem);
  if (!code) return std::nullopt;
  std::optional<std::string> passage = StringMember(body, "passage", problem);
  if (!passage) return std::nullopt;
  return NoteNamed{std::move(*code), std::move(*passage)};
}

std::optional<SearchPlace> SearchPlaceMember(const json& body, std::string* problem) {
  const auto member = body.find("after");
  // No place, or null, gives the default one, which asks for the first page.
  if (member == body.end() || member->is_null()) return SearchPlace{};
  const auto first = PlaceNumber(*member, "first", 0xFFFF);
  const auto last = PlaceNumber(*member, "last", 0xFFFF);
  const auto file = PlaceNumber(*member, "file", 0xFFFFFFFF);
  if (!first || !last || !file) {
    *problem = "\"after\" is the place a search page ended: {\"first\", \"last\", \"file\"}";
    return std::nullopt;
  }
  return SearchPlace{static_cast<std::uint16_t>(*first), static_cast<std::uint16_t>(*last),
                     static_cast<std::uint32_t>(*file)};
}

std::optional<bool> OptionalBoolMember(const json& body, const char* name, bool fallback,
                                       std::string* problem) {
  const auto member = body.find(name);
  if (member == body.end() || member->is_null()) return fallback;
  // Only JSON's true and false count: 1 or "true" is an error and does not fall back to the
  // default.
  if (!member->is_boolean()) {
    *problem = std::string("\"") + name + "\" is true or false";
    return std::nullopt;
  }
  return member->get<bool>();
}

std::optional<VxWordPosition> WordPlaceMember(const json& body, std::string* problem) {
  VxWordPosition place{};
  // Set before the early return below, so that the first page's empty place carries its size as
  // well.
  place.size = sizeof place;
  const auto member = body.find("after");
  if (member == body.end() || member->is_null()) return place;
  const auto first = PlaceNumber(*member, "first", 0xFFFF);
  const auto last = PlaceNumber(*member, "last", 0xFFFF);
  const auto file = PlaceNumber(*member, "file", 0xFFFFFFFF);
  const auto given = PlaceNumber(*member, "given", 0xFFFFFFFF);
  // A value that is no object yields the end iterator here, and it has already left first empty,
  // so the check below stops before it looks at score.
  const auto score = member->is_object() ? member->find("score") : member->end();
  // Unlike the other members, score may be any JSON number: a score sent out as 3.0 can come back
  // from a browser as 3, which parses as an integer.
  if (!first || !last || !file || !given || score == member->end() || !score->is_number()) {
    *problem =
        "\"after\" is the place a word search page ended: {\"first\", \"last\", \"file\", "
        "\"given\", \"score\"}";
    return std::nullopt;
  }
  place.firstVerse = static_cast<std::uint16_t>(*first);
  place.lastVerse = static_cast<std::uint16_t>(*last);
  place.file = static_cast<std::uint32_t>(*file);
  place.given = static_cast<std::uint32_t>(*given);
  place.score = score->get<double>();
  return place;
}

std::string JsonLine(const json& value) {
  // The indent of -1 keeps the value on one line, and line breaks inside strings are escaped, so a
  // note of several lines still gives a single line. Bytes that are not valid UTF-8 become the
  // replacement character; the default handler would throw on them. No line end is added.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace vellix::cli
