// IndexStatements: every statement an open note file runs, prepared once when it opens.
#pragma once

#include "common/status.h"
#include "indexlib/prepared_statement.h"

namespace vellix {

class SqliteConnection;

// The statements of one index. Parameters: ?1 key, ?2 ref, ?3 data (for index 1, ?2 data). The
// rows of find, first and after are (key, ref, data); index 1 reads 0 as its ref. find, first and
// after pass over entries no caller can have written (a key outside its width, a record reference
// outside 32 bits, range data not 4 bytes long).
struct IndexTableStatements {
  Statement find;    // the entry under ?1 with the smallest ref
  Statement first;   // the smallest entry
  Statement after;   // the smallest entry after (?1, ?2), or after key ?1 in index 1
  Statement store;   // index 1: insert or replace; indexes 2, 3: insert, failing on (key, ref)
  Statement remove;  // the entry (?1) or (?1, ?2)
  // Indexes 2, 3: the entries with a key outside 0 to 65535 or a record reference outside 32 bits
  // and the data of the entry (?1, ?2), removed before it: the stray entries of the note whose
  // entry is removed. Found through the primary key and the index by reference.
  Statement removeStrayKeys;
  Statement removeStrayRefs;
  // Indexes 2, 3: the reference and data of every entry under ?1 whose data is the key of a note
  // record, by ref; each entry's record is looked up by its key inside the statement. The
  // caller passes over a reference outside 32 bits.
  Statement under;
};

struct IndexStatements {
  IndexTableStatements noteRecords;    // index 1
  IndexTableStatements rangeTable;     // index 2
  IndexTableStatements wholeChapters;  // index 3
  Statement keysBetween;               // index 1: the keys in [?1, ?2], in order
  Statement recordsBetween;            // index 1: (key, data) in [?1, ?2], in order
  Statement beginWrite;                // BEGIN IMMEDIATE
  Statement beginRead;                 // BEGIN (deferred)
  Statement commit;
  Statement rollback;
  Statement largestRef;   // the largest record reference of either range table, 0 when none
  Statement dataVersion;  // PRAGMA data_version: changes when another connection commits
  // The stamp of note_file_state, which a file made by an earlier release lacks until its first
  // write here: prepared by PrepareStamp.
  Statement readStamp;   // the stamp's value and the words stamp's; NULL when none was written
  Statement writeStamp;  // stores ?1 as the stamp

  // Defines them all but the stamp's, each prepared at its first use (the open has checked the
  // tables they name).
  Status Prepare(const SqliteConnection& connection);
  Status PrepareStamp(const SqliteConnection& connection);
  void FinalizeStamp() noexcept;
  // The statements of index 1, 2 or 3.
  IndexTableStatements& Of(int index) noexcept {
    return index == 1 ? noteRecords : index == 2 ? rangeTable : wholeChapters;
  }
};

}  // namespace vellix
