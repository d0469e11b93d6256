// The record operations: find, first, next, after, csave, remove, prepadd, add.
//
// Every operation checks the file is open and its arguments can be meant, runs one prepared
// statement, and resets it before returning. Reads copy min(size, stored length) bytes of data;
// a null buffer is allowed with size 0 and then only the presence of the entry is learnt.
#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "indexlib/index_file.h"
#include "indexlib/index_file_state.h"
#include "indexlib/index_key.h"

namespace vellix {
namespace {

using Database = IndexFile::Database;

bool KnownIndex(int index) { return index >= kNoteIndex && index <= kWholeChapterIndex; }

std::string Named(const char* operation, int index, const Database& d) {
  return std::string(operation) + " in index " + std::to_string(index) + " of " + d.path;
}

int BadArgument(Database& d, const char* operation, int index, const char* why) {
  return d.Fail(kIndexBadArgument, "cannot " + Named(operation, index, d) + ": " + why);
}

// Checks what find, first and next have in common. kIndexOk when the read may run.
int AdmitRead(Database& d, const char* operation, int index, const void* buffer,
              std::uint32_t size) {
  const int admitted = d.Admit();
  if (admitted != kIndexOk) return admitted;
  if (!KnownIndex(index)) return BadArgument(d, operation, index, "no such index");
  if (buffer == nullptr && size != 0) return BadArgument(d, operation, index, "no buffer");
  return kIndexOk;
}

// The stored key of the key bytes the caller hands over for the index.
std::int64_t KeyOf(int index, const void* key) {
  return index == kNoteIndex ? NoteKeyValue(key) : VerseKeyValue(key);
}

// Steps a find, first or after statement whose rows are (key, ref, data): the row reached becomes
// the current entry and its data is copied; hit is the result of a row.
int ReadRow(Database& d, StatementUse& use, const char* operation, int index, void* buffer,
            std::uint32_t size, int hit) {
  const int code = use.Step();
  if (code == SQLITE_DONE)
    return d.Fail(kIndexNotFound, "no entry for " + Named(operation, index, d));
  if (code != SQLITE_ROW) return d.SqliteFailed(code, "read");
  d.SetCurrent(index, use.Integer(0), use.Integer(1));
  use.CopyBlob(2, buffer, size);
  return d.Succeed(hit);
}

// The entry after (key, ref) of the index (after key alone in index 1) becomes current and is
// copied.
int ReadAfter(Database& d, const char* operation, int index, std::int64_t key, std::int64_t ref,
              void* buffer, std::uint32_t size) {
  StatementUse use(d.open->statements.Of(index).after);
  use.BindInteger(1, key);
  if (index != kNoteIndex) use.BindInteger(2, ref);
  return ReadRow(d, use, operation, index, buffer, size, kIndexOk);
}

// Whether the column holds a record reference of 32 bits as `ref BETWEEN 0 AND 4294967295` tests
// it: a number in that range (a real one too, which only another program stores).
bool SoundRef(const StatementUse& use, int column) {
  switch (use.Type(column)) {
    case SQLITE_INTEGER: {
      const std::int64_t ref = use.Integer(column);
      return ref >= 0 && ref <= std::int64_t{UINT32_MAX};
    }
    case SQLITE_FLOAT: {
      const double ref = use.Real(column);
      return ref >= 0 && ref <= double{UINT32_MAX};
    }
    default:
      return false;
  }
}

// Steps a statement of the scans through all its rows, calling row() on each until it returns
// false. kIndexOk at the end or when stopped.
template <typename Row>
int ReadRows(Database& d, StatementUse& use, Row row) {
  for (;;) {
    const int code = use.Step();
    if (code == SQLITE_DONE) break;
    if (code != SQLITE_ROW) return d.SqliteFailed(code, "read");
    if (!row()) break;
  }
  return d.Succeed();
}

}  // namespace

int IndexFile::find(int index, const void* key, std::uint32_t, void* buffer,
                    std::uint32_t size) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = AdmitRead(d, "find", index, buffer, size);
    if (admitted != kIndexOk) return admitted;
    if (key == nullptr) return BadArgument(d, "find", index, "no key");
    StatementUse use(d.open->statements.Of(index).find);
    use.BindInteger(1, KeyOf(index, key));
    return ReadRow(d, use, "find", index, buffer, size,
                   index == kNoteIndex ? kIndexOk : kIndexFoundKey);
  });
}

int IndexFile::first(int index, void* buffer, std::uint32_t size) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = AdmitRead(d, "read the first entry", index, buffer, size);
    if (admitted != kIndexOk) return admitted;
    StatementUse use(d.open->statements.Of(index).first);
    return ReadRow(d, use, "read the first entry", index, buffer, size, kIndexOk);
  });
}

int IndexFile::next(int index, void* buffer, std::uint32_t size) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = AdmitRead(d, "read the next entry", index, buffer, size);
    if (admitted != kIndexOk) return admitted;
    if (d.positionIndex != index) {
      return d.Fail(kIndexNotFound, "cannot " + Named("read the next entry", index, d) +
                                        ": no entry of the index is current");
    }
    // Seeking afresh from the position steps over a current entry deleted meanwhile exactly.
    return ReadAfter(d, "read the next entry", index, d.positionKey, d.positionRef, buffer, size);
  });
}

int IndexFile::after(int index, const void* key, std::uint32_t ref, void* buffer,
                     std::uint32_t size) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = AdmitRead(d, "read the entry after a key", index, buffer, size);
    if (admitted != kIndexOk) return admitted;
    if (key == nullptr) return BadArgument(d, "read the entry after a key", index, "no key");
    return ReadAfter(d, "read the entry after a key", index, KeyOf(index, key), ref, buffer, size);
  });
}

int IndexFile::scan(std::uint32_t low, std::uint32_t high, bool withData,
                    const RecordVisit& visit) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = d.Admit();
    if (admitted != kIndexOk) return admitted;
    StatementUse use(withData ? d.open->statements.recordsBetween : d.open->statements.keysBetween);
    use.BindInteger(1, low);
    use.BindInteger(2, high);
    return ReadRows(d, use, [&] {
      const auto key = static_cast<std::uint32_t>(use.Integer(0));
      return visit(key, withData ? use.Blob(1) : std::string_view());
    });
  });
}

int IndexFile::scanKeys(std::uint32_t low, std::uint32_t high,
                        std::vector<std::uint32_t>& keys) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = d.Admit();
    if (admitted != kIndexOk) return admitted;
    StatementUse use(d.open->statements.keysBetween);
    use.BindInteger(1, low);
    use.BindInteger(2, high);
    return ReadRows(d, use, [&] {
      keys.push_back(static_cast<std::uint32_t>(use.Integer(0)));
      return true;
    });
  });
}

int IndexFile::scanEntries(int index, std::uint16_t key, const EntryVisit& visit) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = d.Admit();
    if (admitted != kIndexOk) return admitted;
    if (index != kRangeTableIndex && index != kWholeChapterIndex) {
      return BadArgument(d, "read the entries under a key", index, "not a range table");
    }
    StatementUse use(d.open->statements.Of(index).under);
    use.BindInteger(1, key);
    return ReadRows(d, use, [&] {
      const std::string_view data = use.Blob(1);
      // An entry's data is always 4 bytes; another names no note.
      if (SoundRef(use, 0) && data.size() == 4) {
        visit(reinterpret_cast<const unsigned char*>(data.data()));
      }
      return true;
    });
  });
}

int IndexFile::csave(int index, const void* key, std::uint32_t, const void* data,
                     std::uint32_t length) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = d.Admit();
    if (admitted != kIndexOk) return admitted;
    if (index != kNoteIndex) return BadArgument(d, "save", index, "only note records are saved");
    if (key == nullptr) return BadArgument(d, "save", index, "no key");
    if (data == nullptr && length != 0) return BadArgument(d, "save", index, "no data");
    // The word index changes with the text, in the same transaction.
    if (d.transaction == Database::Transaction::kWrite) {
      Status words = ChangeWords(*d.open, NoteKeyValue(key), data, length);
      if (!words.ok()) return d.Fail(kIndexFailed, std::move(words));
    }
    StatementUse use(d.open->statements.noteRecords.store);
    use.BindInteger(1, NoteKeyValue(key));
    int code = use.BindBlob(2, data, length);
    if (code == SQLITE_OK) code = use.Step();
    if (code != SQLITE_DONE) return d.SqliteFailed(code, "write to");
    return d.Succeed();
  });
}

int IndexFile::remove(int index, const void* key, std::uint32_t ref) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = d.Admit();
    if (admitted != kIndexOk) return admitted;
    if (!KnownIndex(index)) return BadArgument(d, "delete", index, "no such index");
    if (key == nullptr) return BadArgument(d, "delete", index, "no key");
    if (index != kNoteIndex) {
      // Entries of the same note under a key no verse has, written by another program, go with
      // it: lookups pass over them, so nothing else would ever remove them.
      IndexTableStatements& table = d.open->statements.Of(index);
      for (Statement* removeStrays : {&table.removeStrayKeys, &table.removeStrayRefs}) {
        StatementUse strays(*removeStrays);
        strays.BindInteger(1, KeyOf(index, key));
        strays.BindInteger(2, ref);
        if (const int code = strays.Step(); code != SQLITE_DONE) {
          return d.SqliteFailed(code, "delete from");
        }
      }
    }
    if (index == kNoteIndex && d.transaction == Database::Transaction::kWrite) {
      Status words = ChangeWords(*d.open, NoteKeyValue(key), nullptr, 0);
      if (!words.ok()) return d.Fail(kIndexFailed, std::move(words));
    }
    StatementUse use(d.open->statements.Of(index).remove);
    use.BindInteger(1, KeyOf(index, key));
    // A note record has one entry per key; its reference is not looked at.
    if (index != kNoteIndex) use.BindInteger(2, ref);
    const int code = use.Step();
    if (code != SQLITE_DONE) return d.SqliteFailed(code, "delete from");
    if (sqlite3_changes(d.open->connection.get()) == 0) {
      return d.Fail(kIndexNotFound, "no entry to " + Named("delete", index, d));
    }
    return d.Succeed();
  });
}

Status ReadStamp(OpenNoteFile& file, bool& holds, std::uint32_t& counter) {
  holds = false;
  if (!file.hasSchemaAdditions) return Status::Ok();
  std::int64_t stamp = -1;
  std::int64_t wordsStamp = -1;
  {
    StatementUse use(file.statements.readStamp);
    const int code = use.Step();
    if (code == SQLITE_ROW) {
      const auto valueOr = [&](int column) {
        return sqlite3_column_type(file.statements.readStamp.get(), column) == SQLITE_NULL
                   ? std::int64_t{-1}
                   : use.Integer(column);
      };
      stamp = valueOr(0);
      wordsStamp = valueOr(1);
    } else if (code != SQLITE_DONE) {
      return file.connection.Failure(code, "read");
    }
  }
  Status status = file.connection.ReadChangeCounter(counter);
  if (!status.ok()) return status;
  holds = stamp == counter;
  SetWordsCurrent(file.words, file.words.present, wordsStamp, counter);
  return Status::Ok();
}

Status ReadLargestRef(OpenNoteFile& file) {
  std::int64_t version = 0;
  {
    StatementUse use(file.statements.dataVersion);
    const int code = use.Step();
    if (code != SQLITE_ROW) return file.connection.Failure(code, "read");
    version = use.Integer(0);
  }
  if (version == file.largestRefVersion && file.largestRefVersion != 0) return Status::Ok();
  StatementUse use(file.statements.largestRef);
  const int code = use.Step();
  if (code != SQLITE_ROW) return file.connection.Failure(code, "read");
  // A reference outside 32 bits (written by another program) counts as the largest there is.
  constexpr std::int64_t kMaxRef = std::numeric_limits<std::uint32_t>::max();
  const std::int64_t largest = std::clamp<std::int64_t>(use.Integer(0), 0, kMaxRef);
  if (largest > file.largestRef) file.largestRef = static_cast<std::uint32_t>(largest);
  file.largestRefVersion = version;
  return Status::Ok();
}

void IndexFile::prepadd() noexcept {
  Database& d = *db;
  Guarded(d, [&] {
    const int admitted = d.Admit();
    if (admitted != kIndexOk) return admitted;
    // Another process may have added entries since the last read; a failed read leaves the
    // reference kept in memory, and an add that then meets an existing entry fails on it.
    Status read = ReadLargestRef(*d.open);
    // One past the largest reference of the file, so entries under one key keep the order they
    // were added in. When the largest is already the last 32-bit value, it is handed out again:
    // an add then fails on the existing entry rather than taking a smaller, out-of-order one.
    const std::uint32_t largest = d.open->largestRef;
    d.currentRef = largest == std::numeric_limits<std::uint32_t>::max() ? largest : largest + 1;
    return read.ok() ? d.Succeed() : d.Fail(kIndexFailed, std::move(read));
  });
}

int IndexFile::add(int index, const void* key, std::uint32_t ref, const void* data,
                   std::uint32_t length) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = d.Admit();
    if (admitted != kIndexOk) return admitted;
    if (index != kRangeTableIndex && index != kWholeChapterIndex) {
      return BadArgument(d, "add", index, "entries are added to indexes 2 and 3 only");
    }
    if (key == nullptr) return BadArgument(d, "add", index, "no key");
    if (data == nullptr || length != 4) return BadArgument(d, "add", index, "data is 4 bytes");
    const std::int64_t verse = VerseKeyValue(key);
    StatementUse use(d.open->statements.Of(index).store);
    use.BindInteger(1, verse);
    use.BindInteger(2, ref);
    int code = use.BindBlob(3, data, length);
    if (code == SQLITE_OK) code = use.Step();
    if (code == SQLITE_CONSTRAINT_PRIMARYKEY) {
      return d.Fail(kIndexEntryExists, "cannot " + Named("add", index, d) + ": the entry (" +
                                           std::to_string(verse) + ", " + std::to_string(ref) +
                                           ") exists");
    }
    if (code != SQLITE_DONE) return d.SqliteFailed(code, "write to");
    if (ref > d.open->largestRef) d.open->largestRef = ref;
    d.SetCurrent(index, verse, ref);
    return d.Succeed();
  });
}

}  // namespace vellix
