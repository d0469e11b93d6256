// The history of the notes in a note file: the table note_history, which keeps the text every
// change of a note record replaces or removes, with the time and kind of the change
// (docs/file-format.md, "History"). The operations on it are IndexFile's (note_history.cc).
#pragma once

#include <cstdint>
#include <string_view>

#include "common/status.h"

namespace vellix {

class SqliteConnection;

// The kinds of change a history entry records; stored as these numbers.
enum class ChangeKind : int {
  kMade = 1,      // a note record where there was none; nothing was replaced
  kReplaced = 2,  // another text over the note's; the entry keeps the text replaced
  kDeleted = 3,   // the note removed; the entry keeps the text removed
  kRestored = 4,  // a text of the history saved again; the entry keeps the text replaced, if any
};

// One row of note_history as the reads give it; data is valid only during the visit.
struct HistoryRow {
  std::int64_t id = 0;  // the order of the changes: a later change has a larger id
  std::uint32_t key = 0;
  std::int64_t time = 0;  // seconds since 1970-01-01 UTC
  ChangeKind kind = ChangeKind::kMade;
  bool hasData = false;    // false for a change that replaced nothing (made, restored into none)
  std::string_view data;   // the text replaced or removed, as stored (with its terminating zero)
  bool hasLeft = false;    // false for a delete
  std::uint64_t left = 0;  // TextFingerprint of the record the change left
};

// How a save is kept in the history besides the texts: as a restore or not, at what time, and,
// for a note the save makes, when the note was made. A madeTime before time (an imported note,
// made and later changed elsewhere) keeps two entries: a kMade at madeTime whose left record is
// not known (no fingerprint), then a kReplaced at time whose replaced text is not known (no data).
// A madeTime of 0 (or not before time) keeps the one kMade at time; a save over a note keeps its
// entry at time whatever madeTime says, since the note was made before.
struct ChangeStamp {
  bool restoring = false;
  std::int64_t time = 0;  // seconds since 1970-01-01 UTC; the note-file layer reads 0 as now
  std::int64_t madeTime = 0;
};

// The fingerprint of a stored record kept in every entry for the record its change left, so a
// reader tells whether the text that follows an entry is the one it made, or one another program
// wrote with no entry (64-bit FNV-1a of the bytes).
std::uint64_t TextFingerprint(std::string_view stored) noexcept;

// Whether the connection's file has the table; loads the schema.
bool HasHistoryTable(const SqliteConnection& connection) noexcept;
// Makes the table and its indexes, inside the caller's transaction; what exists is kept.
Status AddHistoryTable(SqliteConnection& connection);

}  // namespace vellix
