// The word index of a note file: an FTS5 table that the library keeps beside note_records in the
// same write transaction as every change of a note text, and the stamp that tells whether they
// are whole. See docs/file-format.md, "The word index".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "indexlib/index_file.h"
#include "indexlib/prepared_statement.h"

namespace vellix {

class SqliteConnection;
struct OpenNoteFile;

// Whether the SQLite library the process runs with has FTS5 (its compile options, read once).
bool Fts5Available() noexcept;

// The state of the word index of one open file.
struct WordIndexState {
  bool present = false;  // the file holds both tables
  // As last read (at open, at each write's begin, at each search): the index holds exactly the
  // note texts, because its stamp equals the file's change counter.
  bool current = false;
  // The open write transaction keeps the index (it was current at the begin, or was built in it),
  // so its commit stamps it; and whether it made the tables.
  bool kept = false;
  bool madeInTransaction = false;
  // The tables of a file whose index cannot be built (a read-only file): an index of its notes in
  // the connection's temporary database, built by a search, and the change counter it was built
  // at.
  bool scanBuilt = false;
  std::uint32_t scanCounter = 0;
  bool functionDefined = false;  // vx_word_matches on this connection

  Statement insert;      // the word texts ?2 (as written) and ?3 (folded) under rowid ?1
  Statement remove;      // the same taken out again
  Statement writeStamp;  // the words stamp ?1
  // The searches, by table (the file's own, the temporary one) and, for the matches, by column;
  // prepared once and kept, since a search of a common word asks for the matches of every hit.
  Statement find[2][2];        // by table, then scored
  Statement matches[2][2][2];  // by table, column, then whether every match is read
};

// The words stamp read as ReadStamp reads the others: state.current is set from it and counter.
void SetWordsCurrent(WordIndexState& state, bool present, std::int64_t stamp,
                     std::uint32_t counter) noexcept;

// Makes the tables (in the caller's transaction); what exists is kept.
Status CreateWordIndexTables(SqliteConnection& connection);

// Whether the file holds the table (its shadow table note_words_config, which needs no FTS5 to be
// seen).
bool HasWordTables(const SqliteConnection& connection) noexcept;

// Inside the caller's write transaction, right after its begin: fills the tables afresh from
// note_records when they are there but not current, so the transaction keeps them.
Status PrepareWordIndex(OpenNoteFile& file);

// Inside the caller's write transaction: makes the tables when missing and fills them when not
// current, so the transaction keeps the index. Does nothing without FTS5.
Status BuildWordIndex(OpenNoteFile& file);

// Inside a write transaction (building the index first when it does not keep it): the text of the
// note under key changes from what is stored now (none when there is no record) to newData (null:
// the record is deleted). Called before the record is written. The summary record (key 0) holds no
// words.
Status ChangeWords(OpenNoteFile& file, std::int64_t key, const void* newData, std::uint32_t length);

// Right before COMMIT: stores the words stamp when the transaction keeps the index.
Status WriteWordsStamp(OpenNoteFile& file, std::uint32_t stamp);

// The text a note record is indexed by: up to its first zero byte, at most 29999 bytes, as GETNOTE
// reads it.
std::string_view NoteTextOfRecord(std::string_view data) noexcept;

// Inside the caller's read transaction: every note whose text matches the FTS5 query, from the
// index when it is current, else from an index of the notes built in the connection's temporary
// database (kept while the file is unchanged). Keys that are not 32-bit numbers are passed over.
Status FindWords(OpenNoteFile& file, std::string_view query, bool foldDiacritics, bool scored,
                 std::vector<WordHit>& hits);
// The same query's matches in the notes under keys (every note it matches with everyMatch), as
// IndexFile::wordMatches gives them.
Status MatchesOfNotes(OpenNoteFile& file, std::string_view query, bool foldDiacritics,
                      const std::vector<std::uint32_t>& keys, bool everyMatch,
                      const IndexFile::WordMatchVisit& visit);

}  // namespace vellix
