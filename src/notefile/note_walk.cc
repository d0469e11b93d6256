// Reading the note records of a file one after another.
#include "notefile/note_walk.h"

#include "indexlib/index_file.h"
#include "indexlib/index_key.h"
#include "notefile/failure_report.h"
#include "platform/global_block.h"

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
  GlobalBlock block(kResultBlockFlags, kReadBlockSize);
  if (!block.ok()) {
    ReportFailure(StatusCode::kOutOfMemory, "GlobalAlloc Error in FindFirst", kErrorCaption);
    StoreCurrentKey(index, key);
    return {};
  }
  {
    const LockedBlock locked(block.handle());
    if (!locked.ok()) {
      ReportFailure(StatusCode::kOutOfMemory, "GlobalLock Error in FindFirst", kErrorCaption);
      StoreCurrentKey(index, key);
      return {block.Release(), false};
    }
    int result = kIndexOk;
    if (walk == NoteWalk::kFirstNote) {
      result = index.first(kNoteIndex, locked.data(), kReadBlockSize);
    } else {
      // The find only sets the position the next read continues from; the record after it is
      // the one read into the block.
      const auto keyBytes = KeyBytes(key);
      result = index.find(kNoteIndex, keyBytes.data(), 0, nullptr, 0);
      if (result == kIndexOk) result = index.next(kNoteIndex, locked.data(), kReadBlockSize);
    }
    if (result != kIndexOk) return {};
    // A record as long as the block (not written by PutNote) is read cut, still terminated.
    locked.data()[kReadBlockSize - 1] = '\0';
  }
  StoreCurrentKey(index, key);
  return {block.Release(), true};
}

}  // namespace vellix
