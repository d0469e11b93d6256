/*
 * Turns notes into JSON objects and back. ReadNoteArchive draws values from one JsonReader, opens
 * arrays one level deep and passes each candidate to NoteOfObject, which checks the members and
 * either gives a note or sets the problem. The first problem ends the reading. Writing omits an
 * empty set name and zero dates, and reading gives absent members those same defaults.
 */
#include "text/note_archive.h"

#include <optional>
#include <utility>

#include "text/json_reader.h"
#include "text/utc_time.h"

namespace vellix::cli {
namespace {

// The order counts: NoteOfObject fills texts[0] to texts[2] by it, then initializes the first
// three fields of ArchivedNote from them in turn.
constexpr const char* kMemberNames[] = {"code", "ref", "text"};

// The note an object stands for; problem set when it is none.
std::optional<ArchivedNote> NoteOfObject(const JsonValue& value, std::string& problem) {
  const std::string where = "line " + std::to_string(value.line) + ": ";
  if (value.kind != JsonValue::Kind::kObject) {
    problem = where + "a note must be an object with code, ref and text";
    return std::nullopt;
  }
  std::string texts[3];
  for (int i = 0; i < 3; ++i) {
    const JsonValue* member = value.Member(kMemberNames[i]);
    if (member == nullptr || member->kind != JsonValue::Kind::kString) {
      problem = where + "the note has no string \"" + kMemberNames[i] + "\"";
      return std::nullopt;
    }
    texts[i] = member->text;
  }
  std::string set;
  if (const JsonValue* member = value.Member("set")) {
    if (member->kind != JsonValue::Kind::kString) {
      problem = where + "the note's \"set\" is no string";
      return std::nullopt;
    }
    set = member->text;
  }
  ArchivedNote note{std::move(texts[0]), std::move(texts[1]), std::move(texts[2]), std::move(set)};
  note.line = value.line;
  for (const auto& [key, time] : {std::pair{"made", &note.made}, {"changed", &note.changed}}) {
    const JsonValue* member = value.Member(key);
    // Absent and null both leave the field at 0, an unknown date.
    if (member == nullptr || member->kind == JsonValue::Kind::kNull) continue;
    const std::optional<std::int64_t> read =
        member->kind == JsonValue::Kind::kString ? ReadIsoTime(member->text) : std::nullopt;
    if (!read) {
      problem = where + "the note's \"" + key +
                "\" is no UTC time as an export writes it (\"2026-01-01T09:30:00Z\")";
      return std::nullopt;
    }
    *time = *read;
  }
  // Compared only when both dates are known, since 0 is no time here; equal times pass.
  if (note.made != 0 && note.changed != 0 && note.made > note.changed) {
    problem = where + "the note was made (" + IsoTimeText(note.made) + ") after it was changed (" +
              IsoTimeText(note.changed) + ")";
    return std::nullopt;
  }
  return note;
}

}  // namespace

void WriteArchivedNote(JsonWriter& json, const ArchivedNote& note) {
  json.BeginObject().Key("code").String(note.code);
  if (!note.set.empty()) json.Key("set").String(note.set);
  json.Key("ref").String(note.ref);
  // A date the history does not tell is left out, as an earlier release wrote every note.
  if (note.made != 0) json.Key("made").String(IsoTimeText(note.made));
  if (note.changed != 0) json.Key("changed").String(IsoTimeText(note.changed));
  json.Key("text").String(note.text).EndObject();
}

ArchiveReading ReadNoteArchive(std::string_view text) {
  ArchiveReading reading;
  JsonReader reader(text);
  auto take = [&reading](const JsonValue& value) {
    std::optional<ArchivedNote> note = NoteOfObject(value, reading.problem);
    if (note) reading.notes.push_back(std::move(*note));
    // Moving the note out leaves the optional engaged, so this still tells whether one was read.
    return note.has_value();
  };
  while (std::optional<JsonValue> value = reader.Next()) {
    if (value->kind == JsonValue::Kind::kArray) {
      // An array inside this array is refused, as NoteOfObject takes objects only; an empty array
      // adds no notes.
      for (const JsonValue& element : value->elements) {
        if (!take(element)) return reading;
      }
    } else if (!take(*value)) {
      return reading;
    }
  }
  // Next gives nullopt both at the end of the text and on malformed JSON; the reader's problem
  // tells the two apart.
  reading.problem = reader.problem();
  return reading;
}

}  // namespace vellix::cli
