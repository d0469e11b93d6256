// Files that are not note files, or not fit for writing, are refused with a clear message and
// left exactly as they were: open never creates and create never writes over anything.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>

#include "indexlib/index_file.h"
#include "note_file_contents.h"
#include "support/private_mount.h"
#include "support/scratch_folder.h"

namespace vellix {
namespace {

// Runs sql on the database at path, creating it when missing.
void RunSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
  sqlite3_free(error);
  sqlite3_close(db);
}

// A note file holding one note and one entry of each range table.
void MakeNoteFile(const std::string& path) {
  IndexFile file;
  ASSERT_EQ(file.create(path, 'S', 1, kNoteFileIndexes), kIndexOk) << file.lastError().message();
  WriteScope scope(file);
  const auto key = NoteKeyBytes(0x00050001);
  const auto verse = VerseBytes(3);
  ASSERT_EQ(file.csave(kNoteIndex, key.data(), 0, "text", 5), kIndexOk);
  for (int index : {kRangeTableIndex, kWholeChapterIndex}) {
    file.prepadd();
    ASSERT_EQ(file.add(index, verse.data(), file.currentRef(), key.data(), 4), kIndexOk);
  }
  ASSERT_TRUE(scope.Commit().ok());
}

std::string RandomBytes(std::size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

struct ForeignFile {
  const char* what;
  std::function<void(const std::string& path)> make;
};

const ForeignFile kForeignFiles[] = {
    {"random bytes", [](const std::string& p) { WriteFile(p, RandomBytes(8192)); }},
    {"an empty file", [](const std::string& p) { WriteFile(p, ""); }},
    {"a text file", [](const std::string& p) { WriteFile(p, "[Path]\nNotes=/home\n"); }},
    {"random bytes after the database magic",
     [](const std::string& p) {
       WriteFile(p, std::string("SQLite format 3", 16) + RandomBytes(4080));
     }},
    {"another program's database",
     [](const std::string& p) { RunSql(p, "CREATE TABLE t(x); INSERT INTO t VALUES(1);"); }},
    {"another program's database in write-ahead mode",
     [](const std::string& p) {
       RunSql(p, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1);");
     }},
    {"another program's database with our tables",
     [](const std::string& p) {
       RunSql(p, "CREATE TABLE note_records(key INTEGER PRIMARY KEY, data BLOB NOT NULL);");
     }},
    {"a note file of a newer schema",
     [](const std::string& p) {
       MakeNoteFile(p);
       RunSql(p, "PRAGMA user_version=2;");
     }},
    {"a note file without a schema version",
     [](const std::string& p) {
       MakeNoteFile(p);
       RunSql(p, "PRAGMA user_version=0;");
     }},
    {"a note file whose table of tables is overwritten",
     [](const std::string& p) {
       MakeNoteFile(p);
       std::string bytes = ReadFile(p);
       ASSERT_GE(bytes.size(), 4096u);
       bytes.replace(100, 3996, std::string(3996, '\x5A'));
       WriteFile(p, bytes);
     }},
    {"a note file missing a table",
     [](const std::string& p) {
       MakeNoteFile(p);
       RunSql(p, "DROP TABLE whole_chapter_table;");
     }},
    {"a note file cut short",
     [](const std::string& p) {
       MakeNoteFile(p);
       WriteFile(p, ReadFile(p).substr(0, 4096));
     }},
};

TEST(FileRefusalTest, FilesNotOursAreRefusedAndLeftAsTheyWere) {
  for (const ForeignFile& foreign : kForeignFiles) {
    SCOPED_TRACE(foreign.what);
    ScratchFolder folder;
    const std::string path = folder.Path("n.vxn");
    foreign.make(path);
    const std::string before = ReadFile(path);
    const auto names = folder.Names();

    IndexFile file;
    EXPECT_EQ(file.open(path, 'S', 2, kNoteFileIndexes), kIndexFailed);
    EXPECT_EQ(file.status(), 0);
    EXPECT_NE(file.lastError().message().find(path), std::string::npos)
        << file.lastError().message();
    EXPECT_EQ(file.lastError().kind(), StatusCode::kFileFailed);
    EXPECT_EQ(file.find(kNoteIndex, NoteKeyBytes(0).data(), 0, nullptr, 0), kIndexNotOpen);
    EXPECT_EQ(file.lastError().kind(), StatusCode::kNotOpen);
    EXPECT_EQ(file.create(path, 'S', 1, kNoteFileIndexes), kIndexFailed);
    EXPECT_EQ(file.csave(kNoteIndex, NoteKeyBytes(0).data(), 0, "x", 2), kIndexNotOpen);
    EXPECT_TRUE(ReadFile(path) == before) << "the file is left byte for byte";
    EXPECT_EQ(folder.Names(), names) << "nothing is made beside it";
  }
}

TEST(FileRefusalTest, CreateTakesNothingOver) {
  ScratchFolder folder;
  IndexFile file;
  // A folder, and a symbolic link to where nothing is yet: neither is followed or replaced.
  ASSERT_EQ(::mkdir(folder.Path("folder").c_str(), 0777), 0);
  ASSERT_EQ(::symlink(folder.Path("target").c_str(), folder.Path("link").c_str()), 0);
  for (const char* name : {"folder", "link"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(file.create(folder.Path(name), 'S', 1, kNoteFileIndexes), kIndexFailed);
    EXPECT_EQ(file.open(folder.Path(name), 'S', 2, kNoteFileIndexes),
              std::string(name) == "link" ? kIndexNotFound : kIndexFailed);
  }
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"folder", "link"}));
  EXPECT_EQ(file.create(folder.Path("none/n.vxn"), 'S', 1, kNoteFileIndexes), kIndexFailed);
  EXPECT_EQ(file.open(folder.Path("none/n.vxn"), 'S', 2, kNoteFileIndexes), kIndexNotFound);
}

// As root a file's permission bits do not stop a write; a read-only mount does.
TEST(FileRefusalTest, ReadOnlyFolderAndFile) {
  ScratchFolder folder;
  const std::string path = folder.Path("n.vxn");
  MakeNoteFile(path);
  const std::string before = ReadFile(path);
  PrivateMount readOnly(folder.Path(), PrivateMount::Kind::kReadOnly);
  if (!readOnly.ok()) GTEST_SKIP() << readOnly.why();

  IndexFile file;
  EXPECT_EQ(file.create(folder.Path("new.vxn"), 'S', 1, kNoteFileIndexes), kIndexFailed);
  EXPECT_NE(file.lastError().message().find("Read-only file system"), std::string::npos)
      << file.lastError().message();
  EXPECT_EQ(file.lastError().kind(), StatusCode::kReadOnly);

  // The notes of a read-only file can be read; every write fails and says why.
  ASSERT_EQ(file.open(path, 'S', 2, kNoteFileIndexes), kIndexOk) << file.lastError().message();
  char text[8] = {};
  EXPECT_EQ(file.find(kNoteIndex, NoteKeyBytes(0x00050001).data(), 0, text, sizeof text), kIndexOk);
  EXPECT_STREQ(text, "text");
  EXPECT_EQ(file.csave(kNoteIndex, NoteKeyBytes(1).data(), 0, "x", 2), kIndexFailed);
  EXPECT_NE(file.lastError().message().find("readonly"), std::string::npos)
      << file.lastError().message();
  EXPECT_EQ(file.lastError().kind(), StatusCode::kReadOnly);
  EXPECT_EQ(file.remove(kNoteIndex, NoteKeyBytes(0x00050001).data(), 0), kIndexFailed);
  {
    WriteScope scope(file);
    EXPECT_FALSE(scope.ok());
    EXPECT_NE(scope.status().message().find("read-only"), std::string::npos)
        << scope.status().message();
    EXPECT_EQ(file.csave(kNoteIndex, NoteKeyBytes(1).data(), 0, "x", 2), kIndexFailed);
    EXPECT_FALSE(scope.Commit().ok());
  }
  EXPECT_EQ(file.mclose(), kIndexOk);
  EXPECT_TRUE(ReadFile(path) == before);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"n.vxn"});
}

}  // namespace
}  // namespace vellix
