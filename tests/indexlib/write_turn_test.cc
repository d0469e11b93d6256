// The turns of writers in several processes on one note file: a writer begins in the order it
// came, however quickly the others begin again; a stopped writer, or a locked file, holds up no
// writer that it should not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "indexlib/index_file.h"
#include "note_file_contents.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace vellix {
namespace {

using std::chrono::milliseconds;

class WriteTurnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& file : {first, second}) {
      IndexFile made;
      ASSERT_EQ(made.create(file, 'S', 1, kNoteFileIndexes), kIndexOk)
          << made.lastError().message();
    }
  }

  ScratchFolder folder;
  std::string first = folder.Path("first.vxn");
  std::string second = folder.Path("second.vxn");
};

// One write scope on file that stores key, held for hold before its commit: ok when it began and
// committed.
bool WriteOnce(IndexFile& file, std::uint32_t key, milliseconds hold = milliseconds(0)) {
  WriteScope scope(file);
  if (!scope.ok()) return false;
  std::this_thread::sleep_for(hold);
  return file.csave(kNoteIndex, NoteKeyBytes(key).data(), 0, "n", 2) == kIndexOk &&
         scope.Commit().ok();
}

// A process of another program holding the write lock of path from its first report until told.
std::unique_ptr<ChildProcess> LockHolder(const std::string& path) {
  return std::make_unique<ChildProcess>([path](const ChildProcess::Channel& channel) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      return 1;
    }
    channel.Report(1);
    channel.Await();
    sqlite3_close(db);
    return 0;
  });
}

// A writer of this library that reports, then writes key once on path, holding its transaction
// for hold (exit 0 when it could).
std::unique_ptr<ChildProcess> OneWriter(const std::string& path, std::uint32_t key,
                                        int busyMillis = IndexFile::kDefaultBusyTimeoutMillis,
                                        milliseconds hold = milliseconds(0)) {
  return std::make_unique<ChildProcess>([=](const ChildProcess::Channel& channel) {
    IndexFile file;
    file.setBusyTimeout(busyMillis);
    if (file.open(path, 'S', 2, kNoteFileIndexes) != kIndexOk) return 1;
    channel.Report(1);
    return WriteOnce(file, key, hold) ? 0 : 2;
  });
}

// Whether a writer that waits up to 400 ms begins a write on path within half of that: no writer
// that came before it is waited for. One that waits its wait out still tries the lock then, and
// has it when it is free, so only the time tells the two apart.
::testing::AssertionResult BeginsAtOnce(const std::string& path) {
  constexpr milliseconds kWait(400);
  IndexFile file;
  file.setWriteWait(static_cast<int>(kWait.count()));
  if (file.open(path, 'S', 2, kNoteFileIndexes) != kIndexOk) {
    return ::testing::AssertionFailure() << file.lastError().message();
  }
  const auto start = std::chrono::steady_clock::now();
  WriteScope scope(file);
  const auto waited = std::chrono::steady_clock::now() - start;
  if (!scope.ok()) return ::testing::AssertionFailure() << scope.status().message();
  if (waited >= kWait / 2) {
    return ::testing::AssertionFailure()
           << "the write waited " << std::chrono::duration_cast<milliseconds>(waited).count()
           << " ms for its turn";
  }
  return ::testing::AssertionSuccess();
}

// Writers that committed and began again at once kept a writer of another process waiting until
// its wait ran out: SQLite's lock lets its waiters sleep and try again, and the lock was always
// taken again before the waiter tried.
TEST_F(WriteTurnTest, AWriterIsNotStarvedByWritersThatBeginAgainAtOnce) {
  const std::string done = folder.Path("done");
  std::vector<std::unique_ptr<ChildProcess>> loops;
  for (std::uint32_t w = 0; w < 2; ++w) {
    loops.push_back(std::make_unique<ChildProcess>([&, w](const ChildProcess::Channel& channel) {
      IndexFile file;
      if (file.open(first, 'S', 2, kNoteFileIndexes) != kIndexOk) return 1;
      channel.Report(1);
      const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      for (std::uint32_t n = 0; ::access(done.c_str(), F_OK) != 0; ++n) {
        if (!WriteOnce(file, 1000000 * (w + 1) + n)) return 2;
        if (std::chrono::steady_clock::now() > cap) return 3;
      }
      return 0;
    }));
  }
  for (auto& loop : loops) ASSERT_EQ(loop->NextReport(std::chrono::seconds(10)), 1u);

  IndexFile file;
  file.setWriteWait(IndexFile::kDefaultBusyTimeoutMillis);
  ASSERT_EQ(file.open(first, 'S', 2, kNoteFileIndexes), kIndexOk);
  for (std::uint32_t n = 1; n <= 20; ++n) {
    EXPECT_TRUE(WriteOnce(file, n)) << "write " << n << ": " << file.lastError().message();
  }
  WriteFile(done, "");
  for (auto& loop : loops) EXPECT_EQ(loop->Wait(), 0) << "a writer of the loops was refused";
}

// A stopped writer (a suspended process) keeps its ticket, but a writer that comes longer after it
// than writers wait in all passes it over and begins at once, rather than waiting for it.
TEST_F(WriteTurnTest, AWriterPassesOverTheTicketOfAStoppedOne) {
  const auto holder = LockHolder(first);
  ASSERT_EQ(holder->NextReport(std::chrono::seconds(10)), 1u);
  const auto stopped = OneWriter(first, 7);
  ASSERT_EQ(stopped->NextReport(std::chrono::seconds(10)), 1u);
  // It joins the queue and waits for the holder's lock; stopped there, it keeps its ticket.
  std::this_thread::sleep_for(milliseconds(300));
  stopped->Stop();
  holder->Tell(0);
  EXPECT_EQ(holder->Wait(), 0);
  // Longer than the 3 x 400 ms that BeginsAtOnce's writer waits in all.
  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_TRUE(BeginsAtOnce(first)) << "beside the stopped writer's ticket";
  stopped->Kill();
}

// A writer behind slow ones waits for as long as the queue moves: each of the writers before it
// holds its transaction for more than half of the other's wait, all of them for longer than it.
TEST_F(WriteTurnTest, AWriterBehindSlowOnesWaitsAsLongAsTheQueueMoves) {
  std::vector<std::unique_ptr<ChildProcess>> slow;
  for (std::uint32_t w = 0; w < 3; ++w) {
    slow.push_back(
        OneWriter(first, 10 + w, IndexFile::kDefaultBusyTimeoutMillis, milliseconds(300)));
    ASSERT_EQ(slow.back()->NextReport(std::chrono::seconds(10)), 1u);
    std::this_thread::sleep_for(milliseconds(50));  // it joins before the next one
  }
  IndexFile file;
  file.setWriteWait(500);
  ASSERT_EQ(file.open(first, 'S', 2, kNoteFileIndexes), kIndexOk);
  EXPECT_TRUE(WriteOnce(file, 1)) << file.lastError().message();
  for (auto& writer : slow) EXPECT_EQ(writer->Wait(), 0);
}

// A note file that another program keeps locked holds up its own writers, past their busy
// timeout, and no writer of another file in the same folder.
TEST_F(WriteTurnTest, ALockedFileHoldsUpItsOwnWritersOnly) {
  const auto holder = LockHolder(first);
  ASSERT_EQ(holder->NextReport(std::chrono::seconds(10)), 1u);
  const auto waiting = OneWriter(first, 7, 50);
  ASSERT_EQ(waiting->NextReport(std::chrono::seconds(10)), 1u);
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_TRUE(BeginsAtOnce(second)) << "beside the queue of the locked file";
  holder->Tell(0);
  EXPECT_EQ(holder->Wait(), 0);
  EXPECT_EQ(waiting->Wait(), 0) << "the writer of the locked file waited past its busy timeout";
}

}  // namespace
}  // namespace vellix
