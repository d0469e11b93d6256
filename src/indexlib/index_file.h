// IndexFile: the keyed-file index library, one SQLite database per note file. The operations keep
// the short names and the result codes their callers test; see docs/file-format.md for the schema.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace vellix {

struct HistoryRow;
struct ChangeStamp;

// The indexes of a note file.
inline constexpr std::uint8_t kNoteIndex = 1;          // note records, 4-byte NoteKey keys
inline constexpr std::uint8_t kRangeTableIndex = 2;    // RANGE_TABLE, 2-byte verse keys
inline constexpr std::uint8_t kWholeChapterIndex = 3;  // WHOLE_CHAPTER_TABLE, 2-byte verse keys

// One index of a file as open and create receive it: {index number, key parameter, 0}; a list
// ends with index number 0. The key parameters are accepted and checked against the only layout
// this library keeps (1: 5, 2: 10, 3: 10).
struct IndexDescriptor {
  std::uint8_t index = 0;
  std::uint8_t keyParameter = 0;
  std::uint32_t reserved = 0;
};

// Result codes. Success is kIndexOk, except that find in indexes 2 and 3 reports a hit as
// exactly kIndexFoundKey. Every other value is a failure; lastError() then says why.
enum IndexResult : int {
  kIndexOk = 0,
  kIndexFoundKey = 1,     // find in index 2 or 3: an entry under the key exists
  kIndexNotFound = 2,     // no such key (find, delete), no entry (first, next), no file (open)
  kIndexNotOpen = 3,      // the file is not open
  kIndexBadArgument = 4,  // an index, key, buffer or length that cannot be meant
  kIndexFailed = 5,       // SQLite failed; lastError() carries its message
  kIndexEntryExists = 6,  // add: the entry (key, ref) exists already
};

// A note whose text matches a word query: its key and its bm25 score (lower is better).
struct WordHit {
  std::uint32_t key = 0;
  double score = 0;
};

// The file block of one note file: the open database, the current entry, the status byte.
//
// The current entry is the one the last successful find, first, next or add reached: currentKey()
// points at its key (4 bytes for index 1; for indexes 2 and 3 the 2 verse bytes, then two zero
// bytes), currentRef() is its record reference (0 for index 1). A miss, csave and remove leave it
// as it was; open and mclose clear it. next() continues after the current entry of the index it is
// given, in key order (unsigned) and, under one key, in the order the entries were added; a
// current entry that was deleted meanwhile is stepped over exactly.
//
// Every operation on a file that is not open (never opened, closed, or whose open failed) returns
// kIndexNotOpen. lastError() then says why the last operation failed, naming the file; its code is
// SQLite's extended result code for kIndexFailed, the result itself otherwise.
//
// One caller thread. Not copyable; the object's address is stable for its whole life, and so is
// the storage currentKey() points at.
class IndexFile {
 public:
  IndexFile();
  ~IndexFile();  // closes the database if it is still open
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  // The set-up call made before every open; accepted and does nothing.
  static void setup(int parameter) noexcept;

  // Opens an existing note file; mode and parameter are accepted and not used, descriptors must
  // be the three indexes of a note file (else kIndexBadArgument). kIndexOk when open;
  // kIndexNotFound when the path names nothing; kIndexFailed for a file that is not a note file
  // of this library (another database, random bytes, a damaged file, a newer schema) or cannot
  // be opened (locked past the busy timeout, say). Never creates and never writes to a file it
  // refuses. A file the system lets us only read is opened for reading; its writes then fail.
  // Opening a file block that is open closes it first (rolling back an open transaction).
  int open(const std::string& path, int mode, int parameter,
           const IndexDescriptor* descriptors) noexcept;
  // Creates a new, empty note file and opens it. kIndexFailed, touching nothing, when anything
  // exists at the path, or when the file cannot be made (a read-only folder, a full disk: then
  // nothing is left at the path).
  int create(const std::string& path, int mode, int parameter,
             const IndexDescriptor* descriptors) noexcept;
  // As create, with one note record stored under *key (4 bytes) in the transaction that writes
  // the tables: a crash or a power loss leaves nothing, a file that holds nothing (refused as
  // above), or the whole file with its record, never the tables without it. key and data as csave
  // takes them (else kIndexBadArgument, touching nothing); a record that cannot be stored fails the
  // create as a schema that cannot be written does.
  int create(const std::string& path, int mode, int parameter, const IndexDescriptor* descriptors,
             const void* key, const void* data, std::uint32_t length) noexcept;
  // The set-up calls made after every create; accepted and do nothing.
  void newsetup(int first, int second) noexcept;
  // Closes the database. kIndexOk when closed; kIndexNotOpen when it was not open.
  int mclose() noexcept;

  // Index 1: kIndexOk when a record under *key exists; its data is copied into buffer (at most
  // size bytes; a null buffer with size 0 only tests presence). Indexes 2 and 3: kIndexFoundKey
  // when an entry under the key exists; the first of them becomes current and its 4 data bytes are
  // copied. The record reference is not used. key points at 4 bytes (index 1) or 2 (indexes 2, 3).
  int find(int index, const void* key, std::uint32_t ref, void* buffer,
           std::uint32_t size) noexcept;
  // The first entry of the index, copied as find copies; kIndexNotFound when the index is empty.
  int first(int index, void* buffer, std::uint32_t size) noexcept;
  // The entry after the current one of this index; kIndexNotFound at the end, or when nothing
  // of this index is current.
  int next(int index, void* buffer, std::uint32_t size) noexcept;
  // The entry after (*key, ref) of the index (for index 1 after *key; ref is not used), whatever is
  // current, copied as find copies; it becomes current. kIndexNotFound at the end. A reader that
  // keeps its own position passes it here, so other reads of the file between its steps do not
  // move it.
  int after(int index, const void* key, std::uint32_t ref, void* buffer,
            std::uint32_t size) noexcept;
  // Right after an open: the record under key 0 (the summary) as the open read it in the read
  // transaction that checked the file, copied as find copies and made current as find makes it;
  // so the registration of a file reads its summary without a transaction of its own. kIndexOk
  // when the file held one, kIndexNotFound when it held none; kIndexNotOpen, touching nothing,
  // when none is kept: the file is not open, the open could not read it, it was taken already
  // (once only), or a transaction has begun since, which may read another. The caller then reads
  // it with find.
  int takeSummaryOfOpen(void* buffer, std::uint32_t size) noexcept;
  // Whether takeSummaryOfOpen would give one.
  bool hasSummaryOfOpen() const noexcept;
  // Index 1: calls visit(key, data) for every note record whose key lies in [low, high], in key
  // order, all read by one statement; data is the whole stored record when withData, else empty,
  // and is valid only during the call. The scan stops early when visit returns false. kIndexOk
  // when it ran to the end or was stopped; the current entry does not move. visit must not use
  // this file.
  using RecordVisit = std::function<bool(std::uint32_t key, std::string_view data)>;
  int scan(std::uint32_t low, std::uint32_t high, bool withData, const RecordVisit& visit) noexcept;
  // Index 1: appends to keys the key of every note record in [low, high], in key order, as scan
  // reads them; for a caller that needs nothing else of the records. Results as scan's; on a
  // failure keys holds those read before it.
  int scanKeys(std::uint32_t low, std::uint32_t high, std::vector<std::uint32_t>& keys) noexcept;
  // Indexes 2 and 3: calls visit(data) with the 4 data bytes of every entry under the verse key
  // whose data is the key of a note record of the file, in the order they were added, all read by
  // one statement, which also looks up each entry's record. An entry whose record is gone (only
  // another program removes one alone) names no note and is passed over. kIndexOk, also for a key
  // without entries; the current entry does not move. visit must not use this file.
  using EntryVisit = std::function<void(const unsigned char* data)>;
  int scanEntries(int index, std::uint16_t key, const EntryVisit& visit) noexcept;
  // Index 1 only: stores length bytes of data under *key, replacing a record of the same key.
  int csave(int index, const void* key, std::uint32_t ref, const void* data,
            std::uint32_t length) noexcept;
  // Deletes the record under *key (index 1, ref 0) or the entry (key, ref) (indexes 2 and 3).
  // kIndexNotFound when there is none.
  int remove(int index, const void* key, std::uint32_t ref) noexcept;
  // Made right before every add, inside the call's write scope: sets currentRef() to one more than
  // the largest record reference of either range table, so (key, ref) is new and entries under one
  // key keep the order they were added in, also when other processes add to the file. The
  // position next() continues from does not move. The largest reference is kept in memory and
  // read from the file again only when another connection has committed since (PRAGMA
  // data_version); when that read fails, the kept one is used and lastError() says why.
  void prepadd() noexcept;
  // Indexes 2 and 3: adds the entry (key, ref) with length bytes of data, which must be 4. It
  // becomes the current entry. kIndexEntryExists, storing nothing, when that entry exists.
  int add(int index, const void* key, std::uint32_t ref, const void* data,
          std::uint32_t length) noexcept;

  // The history of the notes (note_history.h; docs/file-format.md, "History").
  // Index 1, right before the record under *key changes, inside the caller's write transaction:
  // reads the record (existed tells whether there is one) and, when the change would alter it,
  // sets changed and keeps in note_history what the change replaces or removes, with the stamp's
  // time and its kind (kRestored when restoring; a note made earlier, as ChangeStamp says). data
  // (length bytes, as csave stores them) is the record to be saved, or null for a delete. changed
  // is false, and nothing is kept, when the record holds data already or a delete finds none. A
  // file without the table keeps nothing.
  int keepChange(const void* key, const void* data, std::uint32_t length, const ChangeStamp& stamp,
                 bool& existed, bool& changed) noexcept;
  // visit(row) for each entry of the note key, newest first, all read by one statement, until it
  // returns false. kIndexNotFound when the file keeps no history yet.
  using HistoryVisit = std::function<bool(const HistoryRow& row)>;
  int history(std::uint32_t key, const HistoryVisit& visit) noexcept;
  // visit(row) for the entry of that id; kIndexNotFound when there is none.
  int historyEntry(std::int64_t id, const HistoryVisit& visit) noexcept;
  // visit(row) for each delete that is its note's latest entry while the note has no record,
  // newest first: the notes deleted and not saved again.
  int deletedNotes(const HistoryVisit& visit) noexcept;
  // The note's made time (of the first entry after its last delete, when that change replaced
  // nothing) and changed time (of its latest entry, when that change left the record the note
  // holds); 0 for a time the history does not tell. A caller that has read the record in the same
  // transaction passes recordFingerprint, the TextFingerprint of the record as stored, and the
  // record is not read again; null reads it.
  int noteDates(std::uint32_t key, const std::uint64_t* recordFingerprint, std::int64_t& made,
                std::int64_t& changed) noexcept;
  // The same for every note with history under the keys first to last, in key order, read with
  // one pass over their entries and, for the keys whose record the caller has not read, over
  // their records: fingerprintOf(key) gives the fingerprint of the record the caller read in this
  // transaction, or null; then visit(key, made, changed), for each key that has entries (a key
  // visited may hold no note now, and a note without entries is not visited).
  using RecordFingerprintOf = std::function<const std::uint64_t*(std::uint32_t key)>;
  using NoteDatesVisit =
      std::function<void(std::uint32_t key, std::int64_t made, std::int64_t changed)>;
  int noteDatesBetween(std::uint32_t first, std::uint32_t last,
                       const RecordFingerprintOf& fingerprintOf,
                       const NoteDatesVisit& visit) noexcept;
  // Removes the entries older than before (when before > 0) and each note's entries beyond its
  // newest keep (when keep > 0); forgotten counts them.
  int forgetHistory(std::int64_t before, std::uint32_t keep, std::int64_t& forgotten) noexcept;
  // Whether the open file holds note_history.
  bool keepsHistory() const noexcept;

  // How long an operation waits for another process's lock on the file before it fails; taken by
  // the open file at once and by every later open. kDefaultBusyTimeoutMillis until set. A commit
  // waits this long for other processes' reads to end.
  static constexpr int kDefaultBusyTimeoutMillis = 2000;
  void setBusyTimeout(int milliseconds) noexcept;
  // How long BeginWrite waits for its turn without the queue moving: for the writers of the file
  // that came before it (this library's, in any process) to become fewer, and then for SQLite's
  // write lock (a writer of another program holds it, say); WriteTurn::kWaitsInAll times that in
  // all. Then it fails with "database is locked". kDefaultWriteWaitMillis until set.
  static constexpr int kDefaultWriteWaitMillis = 10000;
  void setWriteWait(int milliseconds) noexcept;

  // Whether a program other than this library (an earlier release of it included) may have
  // written the file since this library last wrote it or examined all of it: false only when the
  // stamp this library's commits leave in the file matches the file's change counter, which every
  // write by anyone raises. Read at open and again at the begin of every write transaction; true
  // while the file is not open. A caller that keeps something whole that other programs do not
  // (range entries for every note, say) checks that only when this is true.
  bool writtenElsewhere() const noexcept;
  // Inside a write transaction: the caller has examined (and, where it needed, mended) the whole
  // file in this transaction, so its commit stamps the file even though writtenElsewhere() was
  // true. Ignored outside a write transaction.
  void markFileExamined() noexcept;

  // The word index (docs/file-format.md, "The word index"): FTS5 tables that every write
  // transaction of this library keeps in step with the note texts, building them afresh first when
  // they are missing or another program has written the file since. Whether they are missing or
  // behind as last read (at open, at the begin of each write transaction, at each word search)
  // while this SQLite has FTS5 to build them; a write transaction that commits mends it.
  bool wordIndexBehind() const noexcept;
  // Whether the file holds the word index's tables, current or not.
  bool hasWordIndex() const noexcept;
  // Inside the caller's write transaction: makes the word index when the file has none and fills
  // it when it is behind, so the commit leaves it whole. kIndexFailed outside one.
  int buildWordIndex() noexcept;
  // Inside the caller's read scope: appends every note (key above 0, below 2^32) whose text
  // matches the FTS5 query, with diacritics folded or not. An index that is behind is not used:
  // the notes are then indexed afresh in the connection's temporary database (kept while the file
  // does not change), so the answer is always the notes' own. kIndexFailed when this SQLite has
  // no FTS5, or on a failed read.
  // The scores are bm25's only when scored (ranking costs a read of each hit's statistics);
  // otherwise 0.
  int findWords(std::string_view query, bool foldDiacritics, bool scored,
                std::vector<WordHit>& hits) noexcept;
  // The same query in the notes under keys: calls visit(key, text, spans) for each of them that
  // matches, with its text as GETNOTE reads it and the byte offset and length of each match in
  // that text, in order and without overlaps, as pairs in spans (valid during the call). One pass
  // over the query's matches, whatever the number of keys. With everyMatch keys is not read and
  // every note the query matches is visited: a caller that wants all of them spares the test of
  // each against its keys. visit must not use this file.
  using WordMatchVisit = std::function<void(std::uint32_t key, std::string_view text,
                                            const std::vector<std::uint32_t>& spans)>;
  int wordMatches(std::string_view query, bool foldDiacritics,
                  const std::vector<std::uint32_t>& keys, bool everyMatch,
                  const WordMatchVisit& visit) noexcept;

  // What callers read in the file block.
  const void* currentKey() const noexcept;
  std::uint32_t currentRef() const noexcept;
  char status() const noexcept;  // 'O' while open, otherwise 0
  bool isOpen() const noexcept { return status() == 'O'; }
  const std::string& path() const noexcept;
  // Why the last failing operation failed, naming the file; ok() after a success.
  const Status& lastError() const noexcept;

  // Transactions. See WriteScope and ReadScope below; these are their building blocks. Begin
  // fails on a file that is not open, inside another transaction of the file, and (write) on a
  // file opened for reading only or in a folder that cannot take its journal. Every failure is
  // also kept in lastError().
  Status BeginWrite() noexcept;
  Status CommitWrite() noexcept;
  void RollbackWrite() noexcept;
  Status BeginRead() noexcept;
  void EndRead() noexcept;

  // The state behind the file block; opaque, defined inside the library.
  struct Database;

 private:
  std::unique_ptr<Database> db;
};

// One exported call that writes: BEGIN IMMEDIATE at construction, COMMIT by Commit(), ROLLBACK
// when destroyed uncommitted. Inside the scope, once SQLite has rolled the transaction back by
// itself (full disk, I/O error), or the file was closed or opened again, every further operation
// of the file fails with kIndexFailed without touching it, and Commit() fails. A scope that could
// not begin (the file is not open or read-only, its folder cannot take the journal, another
// process holds its lock past the busy timeout, a scope of the file is open already) does
// nothing, ok() is false and status() says why; the operations then run as they would without
// it. Commit() ends the scope whatever it returns: a commit that fails rolls back, so a failure
// means nothing of the scope was written.
class WriteScope {
 public:
  explicit WriteScope(IndexFile& file) noexcept;
  ~WriteScope();
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;

  bool ok() const noexcept { return began.ok(); }
  const Status& status() const noexcept { return began; }
  Status Commit() noexcept;

 private:
  IndexFile& file;
  Status began;
  bool finished = false;
};

// One exported call's lookups on one file inside one deferred transaction, ended at destruction.
// A scope on a file that is not open, or inside another scope of the file, does nothing; the
// lookups then run as they would without it.
class ReadScope {
 public:
  explicit ReadScope(IndexFile& file) noexcept;
  ~ReadScope();
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

 private:
  IndexFile& file;
  bool began = false;
};

}  // namespace vellix
