// What makes a file a note file of this library: its application id, its schema version, its
// tables (docs/file-format.md), and the checks that refuse any other file before it is changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/status.h"

namespace vellix {

class SqliteConnection;

// PRAGMA application_id of every note file: "VXNF" as a big-endian 32-bit number.
inline constexpr std::int32_t kNoteFileApplicationId = 0x56584E46;
// PRAGMA user_version: the version of the schema below. A file with a larger one was written by a
// newer library and is refused, never downgraded.
inline constexpr std::int32_t kNoteFileSchemaVersion = 1;

// Reads the 100-byte header of the file at path with plain reads, before SQLite sees the file, and
// refuses anything but a note file of a schema this library knows: nothing at the path (code
// ENOENT), something that is not a regular file, random bytes, another program's SQLite
// database, a newer schema. The file is opened for reading only, so a refused file is left exactly
// as it was.
Status CheckNoteFileHeader(const std::string& path);

// The same identity, read through SQLite's handle of the file inside a read transaction that has
// read the file (so SQLite has rolled back any transaction a crash interrupted), and its tables: a
// file that lacks one of the three is refused.
// hasAdditions tells whether the file holds what this library adds to the schema (the stamp table
// and the indexes by record reference; docs/file-format.md), which a file made by an earlier
// release lacks.
Status CheckNoteFileSchema(SqliteConnection& connection, bool& hasAdditions);

// A note record (index 1) that a new file holds from its first transaction on.
struct FirstNoteRecord {
  std::uint32_t key = 0;
  std::string_view data;
};

// Writes the identity and the tables into a new, empty database in one transaction, with first
// (when not null) stored in note_records in that same transaction: the file is either still
// empty or holds the tables and the record. On a failure the transaction is rolled back.
Status WriteNoteFileSchema(SqliteConnection& connection, const FirstNoteRecord* first);

// Adds what CheckNoteFileSchema looks for, inside the caller's write transaction; what exists
// already is kept.
Status AddSchemaAdditions(SqliteConnection& connection);

}  // namespace vellix
