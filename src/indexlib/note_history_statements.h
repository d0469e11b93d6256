// The statements of the note history, kept with the other statements of an open note file.
#pragma once

#include "common/status.h"
#include "indexlib/prepared_statement.h"

namespace vellix {

class SqliteConnection;

struct NoteHistoryStatements {
  Statement record;  // the note record under ?1: its data
  Statement keep;    // stores (?1 key, ?2 time, ?3 kind, ?4 data or NULL, ?5 fingerprint or NULL)
  Statement ofKey;   // the entries of key ?1, newest first
  Statement datesOfKey;    // the same without their texts, oldest first: time, kind,
                           // length(data), fingerprint
  Statement datesBetween;  // the same for the keys ?1 to ?2, by key and then oldest first, the
                           // key first
  Statement byId;          // the entry ?1
  Statement deleted;       // the deletes that are their note's latest entry, the note still gone
  Statement forgetOlder;   // removes the entries older than ?1
  Statement forgetBeyond;  // removes each note's entries beyond its newest ?1

  // Defines them, each prepared at its first use; used only while the file holds the table.
  Status Prepare(const SqliteConnection& connection);
};

}  // namespace vellix
