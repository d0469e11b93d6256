// The file block's life: opening, creating and closing the database, and what callers read.
#include "indexlib/index_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "indexlib/file_format.h"
#include "indexlib/index_file_state.h"
#include "indexlib/index_key.h"
#include "indexlib/new_note_file.h"
#include "indexlib/note_history.h"
#include "indexlib/statement_work.h"
#include "indexlib/word_index.h"

namespace vellix {
namespace {

// The key of a note file's summary record.
constexpr std::int64_t kSummaryRecordKey = 0;

// The only layout of indexes a note file has: {1, 5}, {2, 10}, {3, 10}, then index number 0.
bool DescriptorsAsKept(const IndexDescriptor* descriptors) {
  if (descriptors == nullptr) return false;
  constexpr IndexDescriptor kKept[] = {
      {kNoteIndex, 5, 0}, {kRangeTableIndex, 10, 0}, {kWholeChapterIndex, 10, 0}};
  // The first mismatch returns, so a list that ends early is not read past its end: {1, 5}, {0, 0}
  // fails at the second entry.
  for (std::size_t i = 0; i < std::size(kKept); ++i) {
    if (descriptors[i].index != kKept[i].index ||
        descriptors[i].keyParameter != kKept[i].keyParameter) {
      return false;
    }
  }
  return descriptors[std::size(kKept)].index == 0;
}

// What an open reads of the file, in one read transaction and with as few statements as can be
// (preparing a statement costs more than running it): the identity and the tables again, now that
// SQLite has the file and has rolled back whatever a crash interrupted, and whether another program
// has written it since this library did. A file made by an earlier release has no stamp.
Status ReadOpenState(OpenNoteFile& file) {
  SqliteConnection& connection = file.connection;
  Status status = connection.Exec("BEGIN", "begin a read transaction on");
  if (!status.ok()) return status;
  // Takes the read lock, which the transaction holds until its end.
  std::int64_t schemaVersion = 0;
  status = connection.QueryInteger("PRAGMA user_version", "read", schemaVersion);
  if (status.ok()) status = CheckNoteFileSchema(connection, file.hasSchemaAdditions);
  file.hasHistory = status.ok() && HasHistoryTable(connection);
  if (status.ok()) file.words.present = HasWordTables(connection);
  if (status.ok() && file.hasSchemaAdditions) {
    status = file.statements.PrepareStamp(connection);
    bool holds = false;
    std::uint32_t counter = 0;
    if (status.ok()) status = ReadStamp(file, holds, counter);
    file.writtenElsewhere = !holds;
  }
  // The summary, which the registration of the file reads next: kept, it needs no transaction of
  // its own. A failed read keeps nothing, and the registration reads it again (and reports it).
  if (status.ok()) {
    StatementUse use(file.statements.noteRecords.find);
    use.BindInteger(1, kSummaryRecordKey);
    const int code = use.Step();
    file.summaryKept = code == SQLITE_ROW || code == SQLITE_DONE;
    file.summaryFound = code == SQLITE_ROW;
    if (file.summaryFound) file.summaryOfOpen.assign(use.Blob(2));
  }
  if (!connection.AutoCommit() && !connection.Exec("COMMIT", "read").ok() &&
      !connection.AutoCommit()) {
    connection.Exec("ROLLBACK", "read");
  }
  CountPagesRead(connection.get());
  return status;
}

// Everything an open does once SQLite has the file: the statements (defined, each prepared at its
// first use), what ReadOpenState reads, the settings. The largest record reference is read by the
// first prepadd, which needs it.
Status OpenChecked(const std::string& path, int busyTimeoutMillis, OpenNoteFile& file) {
  Status status = file.connection.Open(path, busyTimeoutMillis);
  if (status.ok()) status = file.statements.Prepare(file.connection);
  if (status.ok()) status = ReadOpenState(file);
  if (status.ok()) status = file.connection.ApplySettings();
  if (status.ok()) status = file.history.Prepare(file.connection);
  return status;
}

// What open and create do first: close a file block that is open (it starts afresh on the file
// now at the path), take the path, and check the arguments.
int AdmitPath(IndexFile::Database& d, const char* doing, const std::string& path,
              const IndexDescriptor* descriptors) {
  // This happens before the arguments are checked, so a call refused for a bad argument still
  // leaves the earlier file closed, and path() then names the refused path.
  d.Close();
  d.path = path;
  if (!DescriptorsAsKept(descriptors)) {
    return d.Fail(kIndexBadArgument, std::string("cannot ") + doing + " " + path +
                                         ": the indexes asked for are not those of a note file");
  }
  // A zero byte inside the name would cut it short at c_str(): "a", zero, "b" would reach the
  // system as "a", another file.
  if (path.empty() || path.find('\0') != std::string::npos) {
    return d.Fail(kIndexBadArgument,
                  std::string("cannot ") + doing + " \"" + path + "\": not a file name");
  }
  return kIndexOk;
}

// What both creates do before they open the new file: admit the path, check the first record
// when there is one (withRecord), and make the file with its tables and that record.
int MakeNoteFile(IndexFile::Database& d, const std::string& path,
                 const IndexDescriptor* descriptors, bool withRecord, const void* key,
                 const void* data, std::uint32_t length) {
  // Leaves the file block closed even on success; both creates then call open, which runs the same
  // checks on the new file as on an existing one.
  return Guarded(d, [&] {
    const int admitted = AdmitPath(d, "create", path, descriptors);
    if (admitted != kIndexOk) return admitted;
    // Null data is accepted with length 0 and stands for an empty record.
    if (withRecord && (key == nullptr || (data == nullptr && length != 0))) {
      return d.Fail(kIndexBadArgument,
                    "cannot create " + path + ": its first record has no key or no data");
    }
    // The key is read only when there is a record, as the plain create passes null for it. A view
    // of null with length 0 is valid.
    const FirstNoteRecord first{withRecord ? NoteKeyValue(key) : 0,
                                std::string_view(static_cast<const char*>(data), length)};
    Status status = CreateNoteFile(path, d.busyTimeoutMillis, withRecord ? &first : nullptr);
    return status.ok() ? kIndexOk : d.Fail(kIndexFailed, std::move(status));
  });
}

}  // namespace

int IndexFile::Database::Admit() {
  if (open == nullptr) {
    return Fail(kIndexNotOpen,
                path.empty() ? std::string("no note file is open") : path + " is not open");
  }
  // AutoCommit() being true while a write scope is open means that its transaction is gone.
  // Further statements would each commit on their own, so writeBroken is set and keeps refusing
  // them, even after the file is opened again within the scope.
  if (transaction == Transaction::kWrite && (writeBroken || open->connection.AutoCommit())) {
    writeBroken = true;
    return Fail(kIndexFailed, "cannot use " + path +
                                  ": its write transaction was rolled back after a failure, so "
                                  "nothing more is done until the transaction ends");
  }
  return kIndexOk;
}

int IndexFile::Database::Fail(int result, Status why) {
  lastError = std::move(why);
  return result;
}

// The result doubles as the status code: kIndexBadArgument gives kind kRefused with code 4.
int IndexFile::Database::Fail(int result, std::string what) {
  return Fail(result, Status::Error(CodeOfResult(result), result, std::move(what)));
}

// Needs an open file, because the message comes from its connection.
int IndexFile::Database::SqliteFailed(int code, std::string_view doing) {
  return Fail(kIndexFailed, open->connection.Failure(code, doing));
}

void IndexFile::Database::SetCurrent(int index, std::int64_t key, std::int64_t ref) noexcept {
  positionIndex = index;
  positionKey = key;
  positionRef = ref;
  // Callers see 16 bits of a range table key, while the position keeps the whole stored value. A
  // stored key of 65541 shows as 5, yet next() continues after 65541 and does not go back to 5.
  StoreKeyBytes(static_cast<std::uint32_t>(index == kNoteIndex ? key : key & 0xFFFF), currentKey);
  currentRef = static_cast<std::uint32_t>(ref);
}

void IndexFile::Database::ClearCurrent() noexcept {
  // Index 0 is what marks the position as empty; the zeros below it are not a position of their
  // own.
  positionIndex = 0;
  positionKey = positionRef = 0;
  StoreKeyBytes(0, currentKey);
  currentRef = 0;
}

void IndexFile::Database::Close() noexcept {
  if (open == nullptr) return;
  // Tells the surrounding write scope that its work is lost. The transaction member is left as it
  // is, since the scope is still there and has to end it.
  if (transaction == Transaction::kWrite) writeBroken = true;
  // The rollback statement belongs to the open file, so it must run before the reset. Outside a
  // transaction it is skipped. The path stays afterwards, so later failures can still name the
  // file.
  if (!open->connection.AutoCommit()) StatementUse(open->statements.rollback).Step();
  open.reset();
  ClearCurrent();
}

IndexFile::IndexFile() : db(std::make_unique<Database>()) {}

IndexFile::~IndexFile() { db->Close(); }

void IndexFile::setup(int) noexcept {}

int IndexFile::open(const std::string& path, int, int,
                    const IndexDescriptor* descriptors) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = AdmitPath(d, "open", path, descriptors);
    if (admitted != kIndexOk) return admitted;
    // Runs before SQLite is given the path, so a foreign or damaged file is refused while it has
    // only been read.
    Status header = CheckNoteFileHeader(path);
    if (!header.ok()) {
      // Worked out before the status is moved into Fail.
      const bool missing = header.kind() == StatusCode::kNotFound;
      return d.Fail(missing ? kIndexNotFound : kIndexFailed, std::move(header));
    }
    // Held locally until every step has succeeded. If one fails, the half-opened file is destroyed
    // on return and the file block stays not open.
    auto file = std::make_unique<OpenNoteFile>();
    Status opened = OpenChecked(path, d.busyTimeoutMillis, *file);
    if (!opened.ok()) return d.Fail(kIndexFailed, std::move(opened));
    d.open = std::move(file);
    return d.Succeed();
  });
}

int IndexFile::create(const std::string& path, int mode, int parameter,
                      const IndexDescriptor* descriptors) noexcept {
  const int made = MakeNoteFile(*db, path, descriptors, false, nullptr, nullptr, 0);
  // If this open fails, its result is returned and the newly made file stays at the path.
  return made == kIndexOk ? open(path, mode, parameter, descriptors) : made;
}

int IndexFile::create(const std::string& path, int mode, int parameter,
                      const IndexDescriptor* descriptors, const void* key, const void* data,
                      std::uint32_t length) noexcept {
  const int made = MakeNoteFile(*db, path, descriptors, true, key, data, length);
  return made == kIndexOk ? open(path, mode, parameter, descriptors) : made;
}

void IndexFile::newsetup(int, int) noexcept {}

int IndexFile::mclose() noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    if (d.open == nullptr)
      return d.Fail(kIndexNotOpen, "cannot close " + d.path + ": it is not open");
    // Inside a write scope this discards what the scope has written so far, and the scope's commit
    // then fails.
    d.Close();
    return d.Succeed();
  });
}

void IndexFile::setBusyTimeout(int milliseconds) noexcept {
  // Kept even while no file is open, since both the next open and the next create take it from
  // here.
  db->busyTimeoutMillis = milliseconds;
  if (db->open != nullptr) db->open->connection.SetBusyTimeout(milliseconds);
}

bool IndexFile::writtenElsewhere() const noexcept {
  return db->open == nullptr || db->open->writtenElsewhere;
}

void IndexFile::setWriteWait(int milliseconds) noexcept { db->writeWaitMillis = milliseconds; }

// Points into the file block itself, so the bytes change when the current entry does; a caller
// that needs the key for longer must copy it.
const void* IndexFile::currentKey() const noexcept { return db->currentKey; }
std::uint32_t IndexFile::currentRef() const noexcept { return db->currentRef; }
char IndexFile::status() const noexcept { return db->open != nullptr ? 'O' : 0; }
const std::string& IndexFile::path() const noexcept { return db->path; }
const Status& IndexFile::lastError() const noexcept { return db->lastError; }

bool IndexFile::hasSummaryOfOpen() const noexcept {
  return db->open != nullptr && db->open->summaryKept;
}

int IndexFile::takeSummaryOfOpen(void* buffer, std::uint32_t size) noexcept {
  Database& d = *db;
  if (d.open == nullptr || !d.open->summaryKept || (buffer == nullptr && size != 0)) {
    return kIndexNotOpen;
  }
  OpenNoteFile& file = *d.open;
  file.summaryKept = false;
  if (!file.summaryFound) {
    return d.Fail(kIndexNotFound, Status::Error(StatusCode::kNotFound, kIndexNotFound,
                                                "no summary record in " + d.path));
  }
  file.summaryFound = false;
  const std::string kept = std::move(file.summaryOfOpen);
  file.summaryOfOpen = std::string();
  if (size != 0) std::memcpy(buffer, kept.data(), std::min<std::size_t>(size, kept.size()));
  d.SetCurrent(kNoteIndex, kSummaryRecordKey, 0);
  return d.Succeed();
}

}  // namespace vellix
