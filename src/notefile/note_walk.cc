// Reading the note records of a file one after another.
#include "notefile/note_walk.h"

#include "indexlib/index_file.h"
#include "indexlib/index_key.h"
#include "notefile/failure_report.h"
#include "notefile/result_block.h"

namespace vellix {
namespace {

// The 4 key bytes of the entry the index library holds current for the file; key stays as it was
// when nothing is current.
void StoreCurrentKey(const IndexFile& index, NoteKey& key) {
  const void* current = index.currentKey();
  if (current != nullptr) key = NoteKeyValue(current);
}

}  // namespace

FoundNote FindFirst(NoteFile& file, NoteWalk walk, NoteKey& key) {
  IndexFile& index = file.Index();
  bool readFailed = false;
  const HandedBlock block = FillResultBlock(
      kReadBlockSize, {"GlobalAlloc Error in FindFirst", "GlobalLock Error in FindFirst"},
      UnlockableBlock::kHandOver, [&](char* data) {
        int result = kIndexOk;
        if (walk == NoteWalk::kFirstNote) {
          result = index.first(kNoteIndex, data, kReadBlockSize);
        } else {
          // The find only sets the position the next read continues from; the record after it
          // is the one read into the block.
          const auto keyBytes = KeyBytes(key);
          result = index.find(kNoteIndex, keyBytes.data(), 0, nullptr, 0);
          if (result == kIndexOk) result = index.next(kNoteIndex, data, kReadBlockSize);
        }
        readFailed = result != kIndexOk;
        // A record as long as the block (not written by PutNote) is read cut, still terminated.
        if (!readFailed) data[kReadBlockSize - 1] = '\0';
        return !readFailed;
      });
  // A read that found nothing leaves the key as it was; a block that could not be had, as after a
  // read, takes the current one.
  if (!readFailed) StoreCurrentKey(index, key);
  return {block.handle, block.filled};
}

}  // namespace vellix
