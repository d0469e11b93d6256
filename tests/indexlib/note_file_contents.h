// What the index-library tests share: the descriptors callers pass, key bytes, and a note file's
// contents read with SQLite directly, beside the library under test.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "indexlib/index_file.h"

namespace vellix {

inline constexpr IndexDescriptor kNoteFileIndexes[] = {
    {kNoteIndex, 5, 0}, {kRangeTableIndex, 10, 0}, {kWholeChapterIndex, 10, 0}, {0, 0, 0}};

// The 4 key bytes of a note key, little-endian.
inline std::array<unsigned char, 4> NoteKeyBytes(std::uint32_t key) {
  return {static_cast<unsigned char>(key), static_cast<unsigned char>(key >> 8),
          static_cast<unsigned char>(key >> 16), static_cast<unsigned char>(key >> 24)};
}
// The 2 key bytes of a verse, little-endian; callers hand over exactly these two.
inline std::array<unsigned char, 2> VerseBytes(std::uint16_t verse) {
  return {static_cast<unsigned char>(verse), static_cast<unsigned char>(verse >> 8)};
}
inline std::uint32_t CurrentKeyOf(const IndexFile& file) {
  const auto* bytes = static_cast<const unsigned char*>(file.currentKey());
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

using RangeEntries = std::map<std::pair<std::uint16_t, std::uint32_t>, std::string>;

// Everything a note file holds.
struct NoteFileContents {
  std::map<std::uint32_t, std::string> notes;
  RangeEntries rangeTable;
  RangeEntries wholeChapters;
  // The history entries in the order they were made, each "key kind text" (the time left out, so
  // two runs of the same calls compare equal); empty for a file without the table. Not part of ==,
  // which compares the notes: the tests that keep a history check it on its own.
  std::vector<std::string> history;
  bool operator==(const NoteFileContents& other) const {
    return notes == other.notes && rangeTable == other.rangeTable &&
           wholeChapters == other.wholeChapters;
  }
};

// Reads the note file at path with a connection of its own; "" on success, else what failed.
// integrity is the answer of PRAGMA integrity_check ("ok" for a sound file).
inline std::string ReadContents(const std::string& path, NoteFileContents& contents,
                                std::string* integrity = nullptr) {
  sqlite3* db = nullptr;
  std::string failure;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    failure = "cannot open " + path;
  }
  auto each = [&](const char* sql, auto&& row) {
    sqlite3_stmt* stmt = nullptr;
    if (!failure.empty()) return;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
      failure = sqlite3_errmsg(db);
      return;
    }
    int code;
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
    if (code != SQLITE_DONE) failure = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
  };
  auto blob = [](sqlite3_stmt* stmt, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return std::string(bytes ? bytes : "", sqlite3_column_bytes(stmt, column));
  };
  contents = NoteFileContents();
  if (integrity != nullptr) {
    each("PRAGMA integrity_check", [&](sqlite3_stmt* s) {
      *integrity += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    });
  }
  each("SELECT key, data FROM note_records", [&](sqlite3_stmt* s) {
    contents.notes[static_cast<std::uint32_t>(sqlite3_column_int64(s, 0))] = blob(s, 1);
  });
  const std::pair<const char*, RangeEntries*> tables[] = {
      {"SELECT key, ref, data FROM range_table", &contents.rangeTable},
      {"SELECT key, ref, data FROM whole_chapter_table", &contents.wholeChapters}};
  for (const auto& [sql, entries] : tables) {
    each(sql, [&, entries = entries](sqlite3_stmt* s) {
      (*entries)[{static_cast<std::uint16_t>(sqlite3_column_int(s, 0)),
                  static_cast<std::uint32_t>(sqlite3_column_int64(s, 1))}] = blob(s, 2);
    });
  }
  bool hasHistory = false;
  each("SELECT 1 FROM sqlite_master WHERE name = 'note_history'",
       [&](sqlite3_stmt*) { hasHistory = true; });
  if (hasHistory) {
    each("SELECT key, kind, data FROM note_history ORDER BY id", [&](sqlite3_stmt* s) {
      contents.history.push_back(std::to_string(sqlite3_column_int64(s, 0)) + " " +
                                 std::to_string(sqlite3_column_int(s, 1)) + " " + blob(s, 2));
    });
  }
  sqlite3_close(db);
  return failure;
}

// What breaks the history's agreement with the notes of a file only this library wrote: per note,
// a made entry only first or after a delete, a replace or delete only of a note that was there,
// and the last entry a delete exactly when the note is gone. A change kept without its entry, or
// an entry without its change, shows here. Empty when they agree.
inline std::vector<std::string> HistoryFaults(const NoteFileContents& contents) {
  std::map<std::uint32_t, std::vector<int>> kindsOf;
  for (const std::string& entry : contents.history) {
    const std::size_t blank = entry.find(' ');
    kindsOf[static_cast<std::uint32_t>(std::stoul(entry.substr(0, blank)))].push_back(
        std::stoi(entry.substr(blank + 1)));
  }
  std::vector<std::string> faults;
  for (const auto& [key, kinds] : kindsOf) {
    bool there = false;
    for (const int kind : kinds) {
      const bool made = kind == 1 || (kind == 4 && !there);
      if (made == there) {
        faults.push_back("note " + std::to_string(key) + ": entry of kind " + std::to_string(kind) +
                         (there ? " over a note that was there" : " of a note that was not there"));
      }
      there = kind != 3;
    }
    if (there != (contents.notes.count(key) != 0)) {
      faults.push_back("note " + std::to_string(key) + (there ? " is gone" : " is there") +
                       " against its history");
    }
  }
  return faults;
}

}  // namespace vellix
