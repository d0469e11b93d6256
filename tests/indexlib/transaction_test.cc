// Write and read scopes: a call's writes commit together or not at all, also when the file is
// closed inside the call or another process holds its lock.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <map>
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
    other.setWriteWait(50);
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

// Two file blocks open on one file, each adding under one verse in turn inside write scopes, as
// two long-lived hosts do: every reference handed out is new in the file, and the entries under
// the verse come in the order they were added, whichever block added them.
TEST_F(TransactionTest, ReferencesStayNewAndInOrderBesideAnotherWriter) {
  IndexFile other;
  ASSERT_EQ(other.open(path, 'S', 2, kNoteFileIndexes), kIndexOk) << other.lastError().message();
  // Each block has read the largest reference before the other adds.
  ASSERT_EQ(Add(7, 100), kIndexOk);
  IndexFile* const writers[] = {&file, &other, &other, &file, &other};
  for (std::uint32_t n = 0; n < std::size(writers); ++n) {
    IndexFile& writer = *writers[n];
    WriteScope scope(writer);
    ASSERT_TRUE(scope.ok()) << scope.status().message();
    writer.prepadd();
    ASSERT_EQ(writer.add(kRangeTableIndex, VerseBytes(7).data(), writer.currentRef(),
                         NoteKeyBytes(101 + n).data(), 4),
              kIndexOk)
        << "add " << n << ": " << writer.lastError().message();
    ASSERT_TRUE(scope.Commit().ok());
  }
  std::vector<std::uint32_t> order;
  std::uint32_t data = 0;
  for (int found = other.find(kRangeTableIndex, VerseBytes(7).data(), 0, &data, 4);
       found == kIndexFoundKey || found == kIndexOk;
       found = other.next(kRangeTableIndex, &data, 4)) {
    order.push_back(data);
  }
  EXPECT_EQ(order, (Keys{100, 101, 102, 103, 104, 105}));
}

// The same with two processes adding at once: none of their adds fails, and each one's entries
// under the shared verse keep the order it added them in.
TEST_F(TransactionTest, TwoProcessesAddingAtOnceNeverCollide) {
  ASSERT_EQ(file.mclose(), kIndexOk);
  constexpr std::uint32_t kAdds = 150;
  auto writer = [&](std::uint32_t who) {
    return [&, who](const ChildProcess::Channel& channel) {
      IndexFile mine;
      if (mine.open(path, 'S', 2, kNoteFileIndexes) != kIndexOk) return 1;
      channel.Await();  // both start together
      for (std::uint32_t n = 0; n < kAdds; ++n) {
        WriteScope scope(mine);
        if (!scope.ok()) return 2;
        mine.prepadd();
        if (mine.add(kRangeTableIndex, VerseBytes(3).data(), mine.currentRef(),
                     NoteKeyBytes(who << 16 | n).data(), 4) != kIndexOk) {
          return 3;
        }
        if (!scope.Commit().ok()) return 4;
      }
      return 0;
    };
  };
  ChildProcess first(writer(1)), second(writer(2));
  ASSERT_TRUE(first.started() && second.started());
  first.Tell(0);
  second.Tell(0);
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  NoteFileContents contents;
  ASSERT_EQ(ReadContents(path, contents), "");
  ASSERT_EQ(contents.rangeTable.size(), 2 * kAdds);
  std::map<std::uint32_t, std::uint32_t> nextOf;  // writer -> the sequence number expected next
  for (const auto& [entry, bytes] : contents.rangeTable) {
    ASSERT_EQ(bytes.size(), 4u);
    const std::uint32_t value = static_cast<unsigned char>(bytes[0]) |
                                static_cast<unsigned char>(bytes[1]) << 8 |
                                static_cast<unsigned char>(bytes[2]) << 16;
    EXPECT_EQ(value & 0xFFFF, nextOf[value >> 16]++) << "writer " << (value >> 16);
  }
}

}  // namespace
}  // namespace vellix
