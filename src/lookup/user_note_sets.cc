// Listing the user's note sets.
#include "lookup/user_note_sets.h"

#include "lookup/note_file_walk.h"
#include "lookup/result_text_block.h"

namespace vellix {

// Builds the whole list as a string first, so that the block can be sized from the finished text.
std::string UserNoteSetsText() {
  std::string list;
  ForEachNoteFile([&list](NoteFile& file) {
    if (file.SummaryFlag() == 0) {
      list.append(file.Code().View());
      list += '*';
    }
    return false;
  });
  return list;
}

VxHandle GetUserNoteSets() {
  const std::string list = UserNoteSetsText();
  // "ABC*XYZ*" has 8 characters, so its block is 11 bytes.
  return TextInResultBlock(list, static_cast<std::uint32_t>(list.size() + 3),
                           UnlockableBlock::kHandOver);
}

}  // namespace vellix
