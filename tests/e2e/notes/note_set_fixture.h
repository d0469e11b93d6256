// What the end-to-end tests of the note files share: a host window, a message box recorder, a
// notes folder with its configuration, and the calls a host makes to set them up.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/fake_host.h"
#include "support/message_box_recorder.h"
#include "support/note_set_folder.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

class NoteSetTestBase : public ::testing::Test {
 protected:
  // The library learns the notes folder, with an empty list, so files can be made by name.
  void SetUp() override { INITDATABASE(folder.ConfigPath().c_str(), host.Window()); }
  // Every test leaves the library without open files, as a host does at its end.
  void TearDown() override { CLOSEFILES(0); }

  // A note file made as a host makes one: its code is its name's first three letters upper-cased.
  void Create(std::string_view name) {
    std::string buffer(name);
    ASSERT_EQ(CREATNOTEFILE(buffer.data()), 1) << name;
  }
  // Lists the names, checks the list and opens the files; no box is expected.
  void OpenList(std::string_view list) {
    folder.WriteConfig(list);
    INITDATABASE(folder.ConfigPath().c_str(), host.Window());
    ASSERT_EQ(OPENFILES(host.Window()), 1);
  }
  // Closes every file and opens the list again, as a host that restarts.
  void Reopen() {
    ASSERT_EQ(CLOSEFILES(0), 1);
    ASSERT_EQ(OPENFILES(host.Window()), 1);
  }

  NoteSetFolder folder;
  FakeHost host;
  MessageBoxRecorder boxes;
};

// One note file, "alpha" with the code ALP, open; no box or message recorded yet.
class AlphaFileTestBase : public NoteSetTestBase {
 protected:
  void SetUp() override {
    NoteSetTestBase::SetUp();
    Create("alpha");
    OpenList("alpha");
    boxes.Clear();
    host.messages.clear();
  }
};

}  // namespace vellix
