// The SQLite implementation against a small in-memory model of the same operations: both are
// driven by the same seeded random operations, inside and outside transactions, and every result,
// every copied byte and the current entry are compared after each one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>

#include "indexlib/index_file.h"
#include "note_file_contents.h"
#include "support/scratch_folder.h"

namespace vellix {
namespace {

// What a note file does, in maps: index 1 by note key, indexes 2 and 3 by (verse, reference).
class IndexModel {
 public:
  NoteFileContents contents;

  int find(int index, std::uint32_t key, std::string& buffer) {
    if (index == kNoteIndex) {
      const auto it = contents.notes.find(key);
      if (it == contents.notes.end()) return kIndexNotFound;
      return Reached(1, it->first, 0, it->second, buffer, kIndexOk);
    }
    RangeEntries& entries = Entries(index);
    const auto it = entries.lower_bound({static_cast<std::uint16_t>(key), 0});
    if (it == entries.end() || it->first.first != static_cast<std::uint16_t>(key)) {
      return kIndexNotFound;
    }
    return Reached(index, it->first.first, it->first.second, it->second, buffer, kIndexFoundKey);
  }
  int first(int index, std::string& buffer) {
    if (index == kNoteIndex) {
      if (contents.notes.empty()) return kIndexNotFound;
      const auto& [key, data] = *contents.notes.begin();
      return Reached(1, key, 0, data, buffer, kIndexOk);
    }
    RangeEntries& entries = Entries(index);
    if (entries.empty()) return kIndexNotFound;
    const auto& [key, data] = *entries.begin();
    return Reached(index, key.first, key.second, data, buffer, kIndexOk);
  }
  int next(int index, std::string& buffer) {
    if (positionIndex != index) return kIndexNotFound;
    if (index == kNoteIndex) {
      const auto it = contents.notes.upper_bound(positionKey);
      if (it == contents.notes.end()) return kIndexNotFound;
      return Reached(1, it->first, 0, it->second, buffer, kIndexOk);
    }
    RangeEntries& entries = Entries(index);
    const auto it = entries.upper_bound({static_cast<std::uint16_t>(positionKey), positionRef});
    if (it == entries.end()) return kIndexNotFound;
    return Reached(index, it->first.first, it->first.second, it->second, buffer, kIndexOk);
  }
  int csave(std::uint32_t key, const std::string& data) {
    contents.notes[key] = data;
    return kIndexOk;
  }
  int remove(int index, std::uint32_t key, std::uint32_t ref) {
    const bool erased = index == kNoteIndex
                            ? contents.notes.erase(key) == 1
                            : Entries(index).erase({static_cast<std::uint16_t>(key), ref}) == 1;
    return erased ? kIndexOk : kIndexNotFound;
  }
  void prepadd() {
    currentRef =
        largestRef == std::numeric_limits<std::uint32_t>::max() ? largestRef : largestRef + 1;
  }
  int add(int index, std::uint32_t key, std::uint32_t ref, const std::string& data) {
    const auto verse = static_cast<std::uint16_t>(key);
    if (!Entries(index).emplace(std::pair(verse, ref), data).second) return kIndexEntryExists;
    largestRef = std::max(largestRef, ref);
    SetCurrent(index, verse, ref);
    return kIndexOk;
  }
  // After an open: nothing current, the largest reference read from the tables.
  void Reopened() {
    positionIndex = 0;
    SetCurrent(0, 0, 0);
    largestRef = 0;
    for (const RangeEntries* entries : {&contents.rangeTable, &contents.wholeChapters}) {
      for (const auto& [key, data] : *entries) largestRef = std::max(largestRef, key.second);
    }
  }

  std::uint32_t currentKey = 0;
  std::uint32_t currentRef = 0;

 private:
  RangeEntries& Entries(int index) {
    return index == kRangeTableIndex ? contents.rangeTable : contents.wholeChapters;
  }
  void SetCurrent(int index, std::uint32_t key, std::uint32_t ref) {
    positionIndex = index;
    positionKey = key;
    positionRef = ref;
    currentKey = key;
    currentRef = ref;
  }
  int Reached(int index, std::uint32_t key, std::uint32_t ref, const std::string& data,
              std::string& buffer, int hit) {
    SetCurrent(index, key, ref);
    std::copy_n(data.begin(), std::min(buffer.size(), data.size()), buffer.begin());
    return hit;
  }

  int positionIndex = 0;
  std::uint32_t positionKey = 0;
  std::uint32_t positionRef = 0;
  std::uint32_t largestRef = 0;
};

// Drives one file and one model with the same random operations over small key spaces, so that
// keys repeat, entries collide and deletes hit.
class ModelRun {
 public:
  ModelRun(const std::string& path, unsigned seed) : path(path), random(seed) {
    EXPECT_EQ(file.create(path, 'S', 1, kNoteFileIndexes), kIndexOk) << file.lastError().message();
  }

  void Run(int blocks) {
    for (int block = 0; block < blocks && !::testing::Test::HasFailure(); ++block) {
      const int kind = Pick(100);
      if (kind < 4) {
        Reopen();
      } else if (kind < 14) {
        ReadScope scope(file);
        for (int n = 1 + Pick(20); n > 0; --n) Step(true);
      } else if (kind < 24) {
        Step(false);  // in autocommit
      } else {
        WriteBlock();
      }
    }
    CompareContents();
  }

 private:
  int Pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }

  std::uint32_t NoteKey() {
    constexpr std::uint32_t kKeys[] = {0,          1,          0x00010001, 0x00020001,
                                       0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    return kKeys[Pick(std::size(kKeys))];
  }
  std::uint32_t Verse() { return Pick(10) == 0 ? 65535 : static_cast<std::uint32_t>(Pick(5)); }
  std::string Bytes(int length) {
    std::string bytes(static_cast<std::size_t>(length), '\0');
    for (char& c : bytes) c = static_cast<char>('a' + Pick(26));
    return bytes;
  }

  void WriteBlock() {
    const IndexModel before = model;
    const bool commit = Pick(5) != 0;
    {
      WriteScope scope(file);
      ASSERT_TRUE(scope.ok()) << scope.status().message();
      for (int n = 1 + Pick(40); n > 0; --n) Step(false);
      if (commit) {
        ASSERT_TRUE(scope.Commit().ok());
      }
    }
    // A rollback restores the tables, not the current entry or the references handed out.
    if (!commit) model.contents = before.contents;
    CompareContents();
  }

  void Reopen() {
    ASSERT_EQ(file.mclose(), kIndexOk);
    ASSERT_EQ(file.open(path, 'S', 2, kNoteFileIndexes), kIndexOk) << file.lastError().message();
    model.Reopened();
  }

  // One random operation on both; readOnly limits it to lookups.
  void Step(bool readOnly) {
    const int op = readOnly ? Pick(3) : Pick(8);
    const int index = 1 + Pick(3);
    const std::uint32_t key = index == kNoteIndex ? NoteKey() : Verse();
    const auto keyBytes = NoteKeyBytes(key);
    const auto verseBytes = VerseBytes(static_cast<std::uint16_t>(key));
    const void* keyPointer = index == kNoteIndex ? keyBytes.data() : verseBytes.data();
    constexpr std::uint32_t kSizes[] = {0, 1, 3, 4, 6, 40};
    const std::uint32_t size = kSizes[Pick(std::size(kSizes))];
    std::string got(size, '.');
    std::string expected(size, '.');
    void* buffer = size == 0 && Pick(2) == 0 ? nullptr : got.data();
    int result = 0;
    int modelResult = 0;
    std::string what;
    switch (op) {
      case 0:
        what = "find";
        result = file.find(index, keyPointer, 0, buffer, size);
        modelResult = model.find(index, key, expected);
        break;
      case 1:
        what = "first";
        result = file.first(index, buffer, size);
        modelResult = model.first(index, expected);
        break;
      case 2:
        what = "next";
        result = file.next(index, buffer, size);
        modelResult = model.next(index, expected);
        break;
      case 3:
      case 4: {
        what = "csave";
        const std::string text = Bytes(Pick(12)) + '\0';
        result = file.csave(kNoteIndex, keyBytes.data(), 0, text.data(), text.size());
        modelResult = model.csave(key, text);
        break;
      }
      case 5: {
        what = "delete";
        // Mostly the current entry, as callers delete; sometimes any reference.
        const std::uint32_t ref = Pick(3) != 0 ? file.currentRef() : Pick(6);
        EXPECT_EQ(ref == file.currentRef(), ref == model.currentRef);
        result = file.remove(index, keyPointer, ref);
        modelResult = model.remove(index, key, ref);
        break;
      }
      default: {
        what = "add";
        const int table = Pick(2) == 0 ? kRangeTableIndex : kWholeChapterIndex;
        if (Pick(4) != 0) {
          file.prepadd();
          model.prepadd();
        }
        const std::uint32_t ref = Pick(8) != 0 ? file.currentRef() : Pick(6);
        const std::string data = Bytes(4);
        result = file.add(table, verseBytes.data(), ref, data.data(), 4);
        modelResult = model.add(table, key, ref, data);
        break;
      }
    }
    ++steps;
    SCOPED_TRACE("step " + std::to_string(steps) + ": " + what + " index " + std::to_string(index) +
                 " key " + std::to_string(key));
    ASSERT_EQ(result, modelResult) << file.lastError().message();
    ASSERT_EQ(got, expected);
    ASSERT_EQ(CurrentKeyOf(file), model.currentKey);
    ASSERT_EQ(file.currentRef(), model.currentRef);
  }

  // What another connection reads: exactly what the model committed.
  void CompareContents() {
    NoteFileContents stored;
    ASSERT_EQ(ReadContents(path, stored), "");
    ASSERT_TRUE(stored == model.contents) << "after step " << steps;
  }

  std::string path;
  std::mt19937 random;
  IndexFile file;
  IndexModel model;
  int steps = 0;
};

TEST(IndexModelTest, RandomOperationsMatchTheModel) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ScratchFolder folder;
    ModelRun run(folder.Path("model.vxn"), seed);
    run.Run(150);
  }
}

}  // namespace
}  // namespace vellix
