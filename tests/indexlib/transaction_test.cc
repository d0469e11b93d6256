// Write and read scopes: a call's writes commit together or not at all, also when the file is
// closed inside the call or another process holds its lock.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>

#include "indexlib/index_file.h"
#include "note_file_contents.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace vellix {
namespace {

class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(file.create(path, 'S', 1, kNoteFileIndexes), kIndexOk) << file.lastError().message();
  }

  int Save(std::uint32_t key, const std::string& text) {
    return file.csave(kNoteIndex, NoteKeyBytes(key).data(), 0, text.c_str(), text.size() + 1);
  }
  int Add(std::uint16_t verse, std::uint32_t key) {
    file.prepadd();
    return file.add(kRangeTableIndex, VerseBytes(verse).data(), file.currentRef(),
                    NoteKeyBytes(key).data(), 4);
  }
  // The note keys the file holds, as another connection reads them.
  std::vector<std::uint32_t> StoredKeys() {
    NoteFileContents contents;
    EXPECT_EQ(ReadContents(path, contents), "");
    std::vector<std::uint32_t> keys;
    for (const auto& [key, text] : contents.notes) keys.push_back(key);
    return keys;
  }

  ScratchFolder folder;
  std::string path = folder.Path("n.vxn");
  IndexFile file;
};

using Keys = std::vector<std::uint32_t>;

TEST_F(TransactionTest, CommitWritesEverythingAndAnEndedScopeNothing) {
  {
    WriteScope scope(file);
    ASSERT_TRUE(scope.ok());
    ASSERT_EQ(Save(1, "one"), kIndexOk);
    ASSERT_EQ(Add(5, 1), kIndexOk);
    EXPECT_EQ(StoredKeys(), Keys()) << "nothing is seen before the commit";
    EXPECT_TRUE(scope.Commit().ok());
    EXPECT_FALSE(scope.Commit().ok()) << "a scope commits once";
  }
  EXPECT_EQ(StoredKeys(), Keys{1});
  {
    WriteScope scope(file);
    ASSERT_EQ(Save(2, "two"), kIndexOk);
    ASSERT_EQ(file.remove(kNoteIndex, NoteKeyBytes(1).data(), 0), kIndexOk);
  }
  EXPECT_EQ(StoredKeys(), Keys{1}) << "a scope ended without a commit rolls back";
  EXPECT_EQ(Save(3, "three"), kIndexOk) << "outside a scope each write commits";
  EXPECT_EQ(StoredKeys(), (Keys{1, 3}));
}

TEST_F(TransactionTest, NestedScopesDoNotEndTheOuterOne) {
  WriteScope outer(file);
  ASSERT_EQ(Save(1, "one"), kIndexOk);
  {
    WriteScope inner(file);
    EXPECT_FALSE(inner.ok());
    ReadScope read(file);
    EXPECT_EQ(file.find(kNoteIndex, NoteKeyBytes(1).data(), 0, nullptr, 0), kIndexOk);
  }
  ASSERT_EQ(Save(2, "two"), kIndexOk);
  EXPECT_TRUE(outer.Commit().ok());
  EXPECT_EQ(StoredKeys(), (Keys{1, 2}));

  ReadScope read(file);
  EXPECT_EQ(file.find(kNoteIndex, NoteKeyBytes(2).data(), 0, nullptr, 0), kIndexOk);
  WriteScope insideRead(file);
  EXPECT_FALSE(insideRead.ok());
}

TEST_F(TransactionTest, ClosingInsideAScopeLetsNothingOfItCommit) {
  {
    WriteScope scope(file);
    ASSERT_EQ(Save(1, "one"), kIndexOk);
    ASSERT_EQ(file.mclose(), kIndexOk);
    EXPECT_EQ(Save(2, "two"), kIndexNotOpen);
    ASSERT_EQ(file.open(path, 'S', 2, kNoteFileIndexes), kIndexOk);
    EXPECT_EQ(Save(3, "three"), kIndexFailed) << "the reopened file is not written in autocommit";
    EXPECT_EQ(file.find(kNoteIndex, NoteKeyBytes(1).data(), 0, nullptr, 0), kIndexFailed);
    EXPECT_FALSE(scope.Commit().ok());
  }
  EXPECT_EQ(StoredKeys(), Keys());
  EXPECT_EQ(Save(4, "four"), kIndexOk) << "after the scope the file works again";
  EXPECT_EQ(StoredKeys(), Keys{4});
}

TEST_F(TransactionTest, ScopesOnAFileNotOpenDoNothing) {
  ASSERT_EQ(file.mclose(), kIndexOk);
  WriteScope scope(file);
  EXPECT_FALSE(scope.ok());
  ReadScope read(file);
  EXPECT_EQ(Save(1, "one"), kIndexNotOpen);
  EXPECT_FALSE(scope.Commit().ok());
}

// How another process holds the file while this one works on it.
struct Holder {
  const char* what;
  const char* sql;
  bool opens;   // this process can still read the file
  bool begins;  // and begin a write transaction (whose commit then waits)
};

TEST_F(TransactionTest, FileLockedByAnotherProcessFailsClearlyAfterTheBusyTimeout) {
  ASSERT_EQ(Save(1, "one"), kIndexOk);
  ASSERT_EQ(file.mclose(), kIndexOk);
  const Holder holders[] = {
      {"a write transaction", "BEGIN IMMEDIATE; INSERT INTO note_records VALUES(9, x'00');", true,
       false},
      {"an exclusive lock", "BEGIN EXCLUSIVE;", false, false},
      {"a read transaction", "BEGIN; SELECT count(*) FROM note_records;", true, true},
  };
  for (const Holder& holder : holders) {
    SCOPED_TRACE(holder.what);
    ChildProcess child([&](const ChildProcess::Channel& channel) {
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
          sqlite3_exec(db, holder.sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return 1;
      }
      channel.Report(1);
      channel.Await();  // holds the lock until told
      sqlite3_close(db);
      return 0;
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.NextReport(std::chrono::seconds(10)), 1u);

    IndexFile other;
    other.setBusyTimeout(50);
    const int opened = other.open(path, 'S', 2, kNoteFileIndexes);
    if (!holder.opens) {
      // Even reading the file's identity waits for the lock.
      EXPECT_EQ(opened, kIndexFailed);
      EXPECT_NE(other.lastError().message().find("locked"), std::string::npos)
          << other.lastError().message();
      EXPECT_EQ(other.lastError().kind(), StatusCode::kBusy);
    } else {
      ASSERT_EQ(opened, kIndexOk) << other.lastError().message();
      EXPECT_EQ(other.find(kNoteIndex, NoteKeyBytes(1).data(), 0, nullptr, 0), kIndexOk)
          << "reading goes on beside another process's transaction";
      WriteScope scope(other);
      const Status failed = scope.status();
      EXPECT_EQ(scope.ok(), holder.begins) << failed.message();
      if (holder.begins) {
        EXPECT_EQ(other.csave(kNoteIndex, NoteKeyBytes(2).data(), 0, "two", 4), kIndexOk);
        // The commit must wait for the reader to finish.
        const Status committed = scope.Commit();
        EXPECT_FALSE(committed.ok());
        EXPECT_NE(committed.message().find("locked"), std::string::npos) << committed.message();
        EXPECT_EQ(committed.kind(), StatusCode::kBusy);
      } else {
        EXPECT_FALSE(scope.Commit().ok());
        EXPECT_NE(failed.message().find("locked"), std::string::npos) << failed.message();
        EXPECT_EQ(failed.kind(), StatusCode::kBusy);
        EXPECT_NE(failed.message().find(path), std::string::npos);
        EXPECT_EQ(other.csave(kNoteIndex, NoteKeyBytes(2).data(), 0, "two", 4), kIndexFailed);
      }
    }
    child.Tell(0);
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(StoredKeys(), Keys{1}) << "nothing of the failed call was written";
  }
}

}  // namespace
}  // namespace vellix
