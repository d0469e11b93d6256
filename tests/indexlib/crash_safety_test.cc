// A process killed at any moment leaves a sound note file that holds every transaction it
// committed and nothing of the one it was in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "indexlib/index_file.h"
#include "note_file_contents.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace vellix {
namespace {

// Transaction n writes note n (several pages long) and two range entries that point at it.
std::string TextOf(std::uint32_t n) {
  return "transaction " + std::to_string(n) + std::string(2000 + (n % 5) * 900, 'x');
}
std::uint16_t VerseOf(std::uint32_t n, int entry) {
  return static_cast<std::uint16_t>((n + entry) % 40);
}

// The child: commits transactions from first on, without end, reporting each commit.
int CommitForever(const std::string& path, std::uint32_t first,
                  const ChildProcess::Channel& channel) {
  IndexFile file;
  if (file.open(path, 'S', 2, kNoteFileIndexes) != kIndexOk) return 2;
  for (std::uint32_t n = first;; ++n) {
    WriteScope scope(file);
    const std::string text = TextOf(n);
    const auto key = NoteKeyBytes(n);
    bool written =
        scope.ok() && file.csave(kNoteIndex, key.data(), 0, text.c_str(), text.size() + 1) == 0;
    for (int entry = 0; entry < 2 && written; ++entry) {
      file.prepadd();
      written = file.add(kRangeTableIndex, VerseBytes(VerseOf(n, entry)).data(), file.currentRef(),
                         key.data(), 4) == kIndexOk;
    }
    if (!written || !scope.Commit().ok()) return 3;
    if (!channel.Report(n)) return 4;
  }
}

// Checks the file after a kill; returns the number of the last transaction it holds.
std::uint32_t CheckAfterKill(const std::string& path, std::uint32_t lastReported) {
  IndexFile file;
  EXPECT_EQ(file.open(path, 'S', 2, kNoteFileIndexes), kIndexOk) << file.lastError().message();
  NoteFileContents contents;
  std::string integrity;
  EXPECT_EQ(ReadContents(path, contents, &integrity), "");
  EXPECT_EQ(integrity, "ok");
  // Transactions 1 to last, each whole; a commit the child made but could not report yet counts.
  const std::uint32_t last = contents.notes.empty() ? 0 : contents.notes.rbegin()->first;
  EXPECT_EQ(contents.notes.size(), last) << "no transaction is missing";
  EXPECT_TRUE(last == lastReported || last == lastReported + 1)
      << "reported " << lastReported << ", holds " << last;
  for (const auto& [key, text] : contents.notes) {
    EXPECT_EQ(text, TextOf(key) + '\0') << "note " << key;
  }
  std::map<std::uint32_t, int> entries;  // per transaction
  for (const auto& [verseAndRef, data] : contents.rangeTable) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const std::uint32_t n =
        bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    ++entries[n];
    EXPECT_TRUE(verseAndRef.first == VerseOf(n, 0) || verseAndRef.first == VerseOf(n, 1));
  }
  EXPECT_EQ(entries.size(), last);
  for (const auto& [n, count] : entries) EXPECT_EQ(count, 2) << "transaction " << n;
  return last;
}

TEST(CrashSafetyTest, KilledWriterLeavesEveryCommittedTransactionAndNothingElse) {
  ScratchFolder folder;
  const std::string path = folder.Path("n.vxn");
  {
    IndexFile file;
    ASSERT_EQ(file.create(path, 'S', 1, kNoteFileIndexes), kIndexOk);
  }
  std::mt19937 random(11);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::uint32_t last = 0;
  int killedInsideATransaction = 0;
  for (int kill = 0; kill < 30 && std::chrono::steady_clock::now() < deadline; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const std::uint32_t first = last + 1;
    ChildProcess child(
        [&](const ChildProcess::Channel& channel) { return CommitForever(path, first, channel); });
    ASSERT_TRUE(child.started());
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 25000)(random)));
    child.Kill();
    std::uint32_t lastReported = last;
    while (const auto report = child.NextReport(std::chrono::milliseconds(0))) {
      lastReported = static_cast<std::uint32_t>(*report);
    }
    struct stat journal;
    if (::stat((path + "-journal").c_str(), &journal) == 0 && journal.st_size > 0) {
      ++killedInsideATransaction;
    }
    last = CheckAfterKill(path, lastReported);
    if (HasFailure()) return;
  }
  RecordProperty("transactions", static_cast<int>(last));
  RecordProperty("killedInsideATransaction", killedInsideATransaction);
  EXPECT_GT(last, 0u) << "the writer committed something";
  EXPECT_GT(killedInsideATransaction, 0) << "some kills met a transaction half written";
}

}  // namespace
}  // namespace vellix
