// The text search leaves the process-wide case mode as its call asked, whatever ran inside it.
#include "lookup/text_search.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "notes/init_database.h"
#include "notes/note_file_list.h"
#include "notes/note_records.h"
#include "notes/summary_records.h"
#include "platform/message_box.h"
#include "scripture/text_compare.h"
#include "support/note_set_folder.h"

namespace vellix {
namespace {

TEST(TextSearchCaseMode, ModesOneToSixLeaveTheModeOfTheirCallAndOthersLeaveItAlone) {
  NoteSetFolder folder;
  ASSERT_EQ(InitDatabase(folder.ConfigPath(), 0), 0);
  std::string name = "abc";
  ASSERT_EQ(CreatNoteFile(name.data()), 1);
  folder.WriteConfig("abc");
  ASSERT_EQ(InitDatabase(folder.ConfigPath(), 0), 1);
  ASSERT_EQ(TheNoteFileList().OpenFiles(0), 1);
  ASSERT_EQ(SaveNote("ABC Gen 1:1", "Word"), 1);

  // Reading the reference of modes 1 and 2 compares book names, which sets the mode to ignore
  // case; the search and the end of the call set it back.
  for (std::uint16_t mode = 1; mode <= 6; ++mode) {
    for (const bool matchCase : {false, true}) {
      std::array<char, 64> noteRef{};
      std::string("ABC Gen 1:1").copy(noteRef.data(), 11);
      SetCaseMode(matchCase ? CaseMode::kIgnoreCase : CaseMode::kMatchCase);
      FindText("word", noteRef.data(), mode, matchCase ? 1 : 0);
      EXPECT_EQ(CurrentCaseMode(), matchCase ? CaseMode::kMatchCase : CaseMode::kIgnoreCase)
          << mode;
    }
  }
  for (const CaseMode left : {CaseMode::kIgnoreCase, CaseMode::kMatchCase}) {
    SetCaseMode(left);
    FindText("word", nullptr, 7, left == CaseMode::kIgnoreCase ? 1 : 0);
    EXPECT_EQ(CurrentCaseMode(), left);
  }
  EXPECT_EQ(TheNoteFileList().CloseFiles(), 1);
}

}  // namespace
}  // namespace vellix
