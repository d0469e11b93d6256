// The note file's identity checks and schema.
#include "indexlib/file_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "indexlib/note_history.h"
#include "indexlib/prepared_statement.h"
#include "indexlib/sqlite_connection.h"

namespace vellix {
namespace {

// Offsets in the database header of SQLite's file format.
constexpr std::size_t kHeaderSize = 100;
constexpr int kUserVersionOffset = 60;
constexpr int kApplicationIdOffset = 68;
constexpr char kSqliteMagic[16] = "SQLite format 3";  // with its terminating zero: 16 bytes

// Stored in the file as written here, so the sqlite3 shell's .schema shows it so. Run inside the
// create's one transaction.
constexpr const char* kSchema =
    "PRAGMA application_id=1448627782;"  // kNoteFileApplicationId
    "PRAGMA user_version=1;"             // kNoteFileSchemaVersion
    "CREATE TABLE note_records (\n"
    "  key INTEGER PRIMARY KEY,\n"
    "  data BLOB NOT NULL\n"
    ");"
    "CREATE TABLE range_table (\n"
    "  key INTEGER NOT NULL,\n"
    "  ref INTEGER NOT NULL,\n"
    "  data BLOB NOT NULL,\n"
    "  PRIMARY KEY (key, ref)\n"
    ") WITHOUT ROWID;"
    "CREATE TABLE whole_chapter_table (\n"
    "  key INTEGER NOT NULL,\n"
    "  ref INTEGER NOT NULL,\n"
    "  data BLOB NOT NULL,\n"
    "  PRIMARY KEY (key, ref)\n"
    ") WITHOUT ROWID;";

// What this library adds to the tables above; a reader of them alone needs none of it, so the
// schema version stays 1. A new file has them from its create; a file without them (made by an
// earlier release) gets them from the first write transaction on it, inside that transaction.
// The indexes find the largest record reference, and the entries whose reference no caller can
// store, without reading a whole table; SQLite keeps them up to date for every program that
// writes the file. note_file_state holds the stamp of the last write this library made (see
// IndexFile::writtenElsewhere). SQLite stores each statement without its IF NOT EXISTS.
constexpr const char* kSchemaAdditions =
    "CREATE TABLE IF NOT EXISTS note_file_state (\n"
    "  name TEXT PRIMARY KEY,\n"
    "  value INTEGER NOT NULL\n"
    ") WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS range_table_by_ref ON range_table(ref);"
    "CREATE INDEX IF NOT EXISTS whole_chapter_table_by_ref ON whole_chapter_table(ref);";
// The first commit of a new database makes its change counter 1; the create stamps it so.
constexpr const char* kFirstStamp =
    "INSERT INTO note_file_state(name, value) VALUES('written', 1);";
static_assert(kNoteFileApplicationId == 1448627782 && kNoteFileSchemaVersion == 1,
              "the schema text above spells both numbers");

// The bytes are widened to unsigned before the shift, because a first byte of 0x80 or more would
// otherwise be shifted into the sign bit of an int. Bytes 56 58 4E 46 give 0x56584E46.
std::int32_t BigEndian32(const unsigned char* bytes) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) << 24 |
                                   static_cast<std::uint32_t>(bytes[1]) << 16 |
                                   static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3]);
}

// The kind is kFileFailed and not kNotFound, so IndexFile::open reports a refused file as
// kIndexFailed and keeps kIndexNotFound for a path that names nothing.
Status NotNoteFile(const std::string& path, const std::string& why) {
  return Status::Error(StatusCode::kFileFailed, EINVAL, path + " is not a note file: " + why);
}

// Both the raw header check and the check through SQLite end here, so they give the same verdict
// and wording. The application id comes first: in another program's database the schema version
// has no meaning for this library.
Status CheckIdentity(const std::string& path, std::int64_t applicationId,
                     std::int64_t schemaVersion) {
  if (applicationId != kNoteFileApplicationId) {
    return NotNoteFile(path, "another program's database, or a damaged file");
  }
  if (schemaVersion > kNoteFileSchemaVersion) {
    return Status::Error(StatusCode::kFileFailed, EINVAL,
                         path + " was written by a newer version (schema " +
                             std::to_string(schemaVersion) + "; this one reads " +
                             std::to_string(kNoteFileSchemaVersion) + ")");
  }
  // With the current version at 1, this catches 0 and negative numbers.
  if (schemaVersion < kNoteFileSchemaVersion) {
    return NotNoteFile(path, "its schema version " + std::to_string(schemaVersion) +
                                 " is unknown; the file is damaged");
  }
  return Status::Ok();
}

// Runs inside the transaction that WriteNoteFileSchema has begun and leaves the commit to it, so a
// failure here undoes the tables as well.
Status StoreFirstRecord(SqliteConnection& connection, const FirstNoteRecord& first) {
  Statement insert;
  Status status =
      Statement::Prepare(connection, "INSERT INTO note_records(key, data) VALUES(?1, ?2)", insert);
  if (!status.ok()) return status;
  StatementUse use(insert);
  use.BindInteger(1, first.key);
  int code = use.BindBlob(2, first.data.data(), first.data.size());
  // A successful bind gives SQLITE_OK and a finished insert gives SQLITE_DONE. A failed blob bind
  // skips the step and keeps its own code, which is not SQLITE_DONE and so becomes the failure
  // returned.
  if (code == SQLITE_OK) code = use.Step();
  return code == SQLITE_DONE ? Status::Ok() : connection.Failure(code, "create");
}

}  // namespace

Status CheckNoteFileHeader(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and O_NOCTTY
  // keeps a terminal from becoming the controlling one. Such files are then refused by the
  // regular-file test.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    // Saved at once, because building the message may change errno.
    const int error = errno;
    return Status::Error(error,
                         "cannot open " + path + ": " + std::generic_category().message(error));
  }
  unsigned char header[kHeaderSize];
  std::size_t got = 0;
  struct stat status;
  // A failed fstat counts as not regular, so nothing is read from a file whose type is unknown.
  bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  // A read may return fewer bytes than asked for, so the loop goes on until 100 are in. A 40-byte
  // file ends it with got at 40, which is refused below as no database.
  while (regular && got < kHeaderSize) {
    const ssize_t n = ::read(fd, header + got, kHeaderSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (!regular) return NotNoteFile(path, "it is not a regular file");
  if (got == 0) return NotNoteFile(path, "it is empty");
  if (got < kHeaderSize || std::memcmp(header, kSqliteMagic, sizeof kSqliteMagic) != 0) {
    return NotNoteFile(path, "it is not a database, or it is damaged");
  }
  return CheckIdentity(path, BigEndian32(header + kApplicationIdOffset),
                       BigEndian32(header + kUserVersionOffset));
}

Status CheckNoteFileSchema(SqliteConnection& connection, bool& hasAdditions) {
  std::uint32_t schemaVersion = 0;
  std::uint32_t applicationId = 0;
  Status status = connection.ReadHeaderNumber(kUserVersionOffset, schemaVersion);
  if (status.ok()) status = connection.ReadHeaderNumber(kApplicationIdOffset, applicationId);
  if (status.ok()) {
    status = CheckIdentity(connection.path(), static_cast<std::int32_t>(applicationId),
                           static_cast<std::int32_t>(schemaVersion));
  }
  if (!status.ok()) return status;
  for (const char* table : {"note_records", "range_table", "whole_chapter_table"}) {
    if (!connection.HasTable(table)) {
      return NotNoteFile(connection.path(), std::string("it has no table ") + table);
    }
  }
  // The additions are made in one transaction, so the table tells of the indexes too.
  hasAdditions = connection.HasTable("note_file_state");
  return Status::Ok();
}

Status WriteNoteFileSchema(SqliteConnection& connection, const FirstNoteRecord* first) {
  Status status = connection.Exec("BEGIN IMMEDIATE", "create");
  if (status.ok()) status = connection.Exec(kSchema, "create");
  if (status.ok()) status = connection.Exec(kSchemaAdditions, "create");
  if (status.ok()) status = connection.Exec(kFirstStamp, "create");
  if (status.ok()) status = AddHistoryTable(connection);
  if (status.ok() && first != nullptr) status = StoreFirstRecord(connection, *first);
  if (status.ok()) status = connection.Exec("COMMIT", "create");
  if (!status.ok() && !connection.AutoCommit()) connection.Exec("ROLLBACK", "create");
  return status;
}

Status AddSchemaAdditions(SqliteConnection& connection) {
  return connection.Exec(kSchemaAdditions, "upgrade");
}

}  // namespace vellix
