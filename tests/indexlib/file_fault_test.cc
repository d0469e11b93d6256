// Failures of the file system under SQLite: a failed write or sync at every point of a stream of
// transactions, and a full disk. After each the file is sound and holds exactly the transactions
// that reported a commit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexlib/index_file.h"
#include "note_file_contents.h"
#include "support/faulty_vfs.h"
#include "support/private_mount.h"
#include "support/scratch_folder.h"

namespace vellix {
namespace {

// Writes through one open file, keeping beside it the contents that the committed transactions
// must have left: an operation's effect counts once it succeeded and its transaction committed.
class CommittedWrites {
 public:
  CommittedWrites(IndexFile& file, NoteFileContents start) : file(file), committed(start) {}

  void Begin() { pending = committed; }
  bool Save(std::uint32_t key, const std::string& text) {
    if (file.csave(kNoteIndex, NoteKeyBytes(key).data(), 0, text.c_str(), text.size() + 1) !=
        kIndexOk) {
      return false;
    }
    pending.notes[key] = text + '\0';
    return true;
  }
  bool Remove(std::uint32_t key) {
    if (file.remove(kNoteIndex, NoteKeyBytes(key).data(), 0) != kIndexOk) return false;
    pending.notes.erase(key);
    return true;
  }
  bool Add(std::uint16_t verse, std::uint32_t key) {
    file.prepadd();
    const std::uint32_t ref = file.currentRef();
    const auto data = NoteKeyBytes(key);
    if (file.add(kRangeTableIndex, VerseBytes(verse).data(), ref, data.data(), 4) != kIndexOk) {
      return false;
    }
    pending.rangeTable[{verse, ref}] = std::string(data.begin(), data.end());
    return true;
  }
  void Committed() { committed = pending; }

  const NoteFileContents& Contents() const { return committed; }

 private:
  IndexFile& file;
  NoteFileContents committed;
  NoteFileContents pending;
};

// One transaction of the stream: a long note (several pages), two range entries, and the delete
// of the note before it.
void WriteTransaction(IndexFile& file, CommittedWrites& writes, std::uint32_t number) {
  WriteScope scope(file);
  if (!scope.ok()) return;
  writes.Begin();
  writes.Save(number, std::string(3000 + number * 700, static_cast<char>('a' + number)));
  writes.Add(static_cast<std::uint16_t>(number), number);
  writes.Add(static_cast<std::uint16_t>(number + 1), number);
  if (number > 1) writes.Remove(number - 1);
  if (scope.Commit().ok()) writes.Committed();
}

// Opens the file afresh (which rolls back what a failure left half done) and compares it.
void ExpectSoundWith(const std::string& path, const NoteFileContents& expected) {
  IndexFile reopened;
  ASSERT_EQ(reopened.open(path, 'S', 2, kNoteFileIndexes), kIndexOk)
      << reopened.lastError().message();
  NoteFileContents stored;
  std::string integrity;
  ASSERT_EQ(ReadContents(path, stored, &integrity), "");
  EXPECT_EQ(integrity, "ok");
  EXPECT_TRUE(stored == expected);
}

class FileFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vfs.ok());
    IndexFile file;
    ASSERT_EQ(file.create(path, 'S', 1, kNoteFileIndexes), kIndexOk);
    ASSERT_EQ(file.csave(kNoteIndex, NoteKeyBytes(100).data(), 0, "base", 5), kIndexOk);
    ASSERT_EQ(file.mclose(), kIndexOk);
    start.notes[100] = std::string("base", 5);
    startBytes = ReadFile(path);
  }

  FaultyVfs vfs;
  ScratchFolder folder;
  std::string path = folder.Path("n.vxn");
  NoteFileContents start;
  std::string startBytes;
};

TEST_F(FileFaultTest, EveryFailedWriteOrSyncLeavesExactlyTheCommittedTransactions) {
  for (const auto fault : {FaultyVfs::Fault::kWrite, FaultyVfs::Fault::kSync}) {
    bool fired = true;
    for (int n = 1; fired && n < 500; ++n) {
      SCOPED_TRACE((fault == FaultyVfs::Fault::kWrite ? "write " : "sync ") + std::to_string(n));
      WriteFile(path, startBytes);
      IndexFile file;
      ASSERT_EQ(file.open(path, 'S', 2, kNoteFileIndexes), kIndexOk);
      CommittedWrites writes(file, start);
      vfs.FailNth(fault, n);
      for (std::uint32_t number = 1; number <= 4; ++number) {
        WriteTransaction(file, writes, number);
      }
      fired = vfs.Fired();
      vfs.Disarm();
      ASSERT_EQ(file.mclose(), kIndexOk);
      ExpectSoundWith(path, writes.Contents());
      if (HasFailure()) return;
    }
    EXPECT_FALSE(fired) << "the loop reached a run without a failure";
  }
}

TEST_F(FileFaultTest, AfterSqliteRolledBackByItselfNothingMoreIsWrittenInTheScope) {
  IndexFile file;
  ASSERT_EQ(file.open(path, 'S', 2, kNoteFileIndexes), kIndexOk);
  {
    WriteScope scope(file);
    ASSERT_TRUE(scope.ok());
    vfs.FailNth(FaultyVfs::Fault::kWrite, 1);
    const std::string text(5000, 'x');
    EXPECT_EQ(file.csave(kNoteIndex, NoteKeyBytes(1).data(), 0, text.c_str(), 5001), kIndexFailed);
    ASSERT_TRUE(vfs.Fired());
    EXPECT_NE(file.lastError().message().find("I/O error"), std::string::npos)
        << file.lastError().message();
    const std::string bytes = ReadFile(path);
    const auto names = folder.Names();
    // Each of these would otherwise commit on its own.
    EXPECT_EQ(file.csave(kNoteIndex, NoteKeyBytes(2).data(), 0, "two", 4), kIndexFailed);
    EXPECT_NE(file.lastError().message().find("rolled back"), std::string::npos)
        << file.lastError().message();
    file.prepadd();
    EXPECT_EQ(file.add(kRangeTableIndex, VerseBytes(1).data(), file.currentRef(), "abcd", 4),
              kIndexFailed);
    EXPECT_EQ(file.remove(kNoteIndex, NoteKeyBytes(100).data(), 0), kIndexFailed);
    EXPECT_TRUE(ReadFile(path) == bytes) << "the file is not touched";
    EXPECT_EQ(folder.Names(), names);
    EXPECT_FALSE(scope.Commit().ok());
  }
  EXPECT_EQ(file.csave(kNoteIndex, NoteKeyBytes(3).data(), 0, "three", 6), kIndexOk)
      << "the next call writes again";
  NoteFileContents expected = start;
  expected.notes[3] = std::string("three", 6);
  ASSERT_EQ(file.mclose(), kIndexOk);
  ExpectSoundWith(path, expected);
}

TEST(FullDiskTest, FillingTheDiskLeavesTheCommittedTransactionsAndCreatesNothing) {
  ScratchFolder folder;
  // Room for a few transactions of notes and their word index.
  PrivateMount disk(folder.Path(), PrivateMount::Kind::kSmallDisk, 256 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::string path = folder.Path("n.vxn");
  IndexFile file;
  ASSERT_EQ(file.create(path, 'S', 1, kNoteFileIndexes), kIndexOk) << file.lastError().message();
  CommittedWrites writes(file, NoteFileContents());
  std::string failure;  // what the first failure said
  StatusCode failureKind = StatusCode::kOk;
  for (std::uint32_t number = 1; failure.empty() && number < 100; ++number) {
    WriteScope scope(file);
    ASSERT_TRUE(scope.ok()) << scope.status().message();
    writes.Begin();
    for (std::uint32_t note = 0; note < 4; ++note) {
      if (!writes.Save(number * 10 + note, std::string(6000, 'n')) && failure.empty()) {
        failure = file.lastError().message();
        failureKind = file.lastError().kind();
      }
    }
    writes.Add(static_cast<std::uint16_t>(number), number);
    const Status committed = scope.Commit();
    if (committed.ok()) {
      writes.Committed();
    } else if (failure.empty()) {
      failure = committed.message();
      failureKind = committed.kind();
    }
  }
  const bool full = failure.find("full") != std::string::npos;
  ASSERT_TRUE(full) << failure;
  EXPECT_EQ(failureKind, StatusCode::kNoSpace);
  EXPECT_GT(writes.Contents().notes.size(), 4u) << "some transactions committed before";
  // A refused transaction may leave room once its journal is gone (the word index is written at
  // the commit, after the notes, and a long word takes pages of its own): small notes without
  // words take what is left, so the disk is full for the create below.
  for (std::uint32_t number = 100000; number < 100400; ++number) {
    WriteScope scope(file);
    if (!scope.ok()) break;
    writes.Begin();
    if (!writes.Save(number, std::string(100, ' '))) break;
    if (!scope.Commit().ok()) break;
    writes.Committed();
  }
  ASSERT_EQ(file.mclose(), kIndexOk);
  ExpectSoundWith(path, writes.Contents());

  EXPECT_EQ(file.create(folder.Path("m.vxn"), 'S', 1, kNoteFileIndexes), kIndexFailed);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"n.vxn"}) << "a failed create leaves nothing";
}

}  // namespace
}  // namespace vellix
