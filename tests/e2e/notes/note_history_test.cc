// The history of the notes: every writing call keeps what it replaces or removes, the versions of
// a note and the trash read it back, a version or a deleted note is restored, history is forgotten
// only when asked; a file another program wrote without history reads sanely.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "note_set_fixture.h"

namespace vellix {
namespace {

struct Version {
  int64_t version;
  int64_t time;
  uint32_t kind;
  std::string text;
};

struct Deleted {
  std::string code;
  std::string reference;
  int64_t version;
  int64_t time;
  std::string text;
};

// The records of a history block, each text checked to lie inside the block.
template <typename Record, typename Entry, typename Read>
std::vector<Entry> TakeRecords(VxHandle handle, Read read) {
  std::vector<Entry> entries;
  EXPECT_NE(handle, 0u);
  if (handle == 0) return entries;
  const char* block = static_cast<const char*>(VxGlobalLock(handle));
  VxResultHeader header;
  std::memcpy(&header, block, sizeof header);
  EXPECT_EQ(header.recordSize, sizeof(Record));
  EXPECT_LE(header.bytesUsed, VxGlobalSize(handle));
  const auto textAt = [&](uint32_t offset) {
    EXPECT_GE(offset, sizeof header + header.count * sizeof(Record));
    EXPECT_LT(offset, header.bytesUsed);
    return offset < header.bytesUsed ? std::string(block + offset) : std::string();
  };
  for (uint32_t i = 0; i < header.count; ++i) {
    Record record;
    std::memcpy(&record, block + sizeof header + i * header.recordSize, sizeof record);
    entries.push_back(read(record, textAt));
  }
  VxGlobalUnlock(handle);
  VxGlobalFree(handle);
  return entries;
}

std::vector<Version> Versions(const char* request) {
  return TakeRecords<VxNoteVersion, Version>(VxNoteVersions(request),
                                             [](const VxNoteVersion& r, auto& textAt) {
                                               const std::string text = textAt(r.textOffset);
                                               EXPECT_EQ(text.size(), r.textLength);
                                               return Version{r.version, r.time, r.kind, text};
                                             });
}

std::vector<Deleted> Trash(const char* code) {
  return TakeRecords<VxDeletedNote, Deleted>(
      VxDeletedNotes(code), [](const VxDeletedNote& r, auto& textAt) {
        return Deleted{std::string(r.code, strnlen(r.code, sizeof r.code)),
                       textAt(r.referenceOffset), r.version, r.time, textAt(r.textOffset)};
      });
}

// "made:a replaced:b" for the versions' kinds and texts, newest first; "?" for an unknown kind.
std::string Story(const std::vector<Version>& versions) {
  static const char* const kKinds[] = {"?", "made", "replaced", "deleted", "restored"};
  std::string story;
  for (const Version& v : versions) {
    if (!story.empty()) story += ' ';
    story += std::string(kKinds[v.kind <= 4 ? v.kind : 0]) + ":" + v.text;
  }
  return story;
}

std::string Note(const char* request) {
  const VxHandle block = GETNOTE(request, nullptr, nullptr);
  return block == 0 ? std::string("<none>") : TakeBlockText(block);
}

class NoteHistoryTest : public AlphaFileTestBase {
 protected:
  // Runs sql on the note file as another program (the sqlite3 shell) would.
  void Shell(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.NotePath("alpha").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    std::string check;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) = values[0];
          return 0;
        },
        &check, nullptr);
    EXPECT_EQ(check, "ok");
    sqlite3_close(db);
  }
};

TEST_F(NoteHistoryTest, EveryWritingCallKeepsWhatItReplacesOrRemoves) {
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1-5", "one"), 1);
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1-5", "one"), 1);  // the same text: nothing changes
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1-5", "two"), 1);
  ASSERT_EQ(VxSaveNoteIf("ALP Gen 1:1-5", "two", "three"), VX_CHANGE_SAVED);
  const VxNoteToSave batch[] = {{"ALP Gen 1:1-5", "four"}, {"ALP Gen 2:1", "other"}};
  ASSERT_EQ(VxSaveNotes(batch, 2), 2u);
  EXPECT_EQ(Story(Versions("ALP Gen 1:1-5")), "replaced:four replaced:three replaced:two made:one");
  ASSERT_EQ(DELETENOTE("ALP Gen 1:1-5"), 1);
  ASSERT_EQ(VxDeleteNoteIf("ALP Gen 2:1", "other"), VX_CHANGE_DELETED);
  const std::vector<Version> versions = Versions("ALP Gen 1:1-5");
  EXPECT_EQ(Story(versions), "deleted:four replaced:four replaced:three replaced:two made:one");
  const int64_t after = static_cast<int64_t>(std::time(nullptr));
  for (const Version& v : versions) {
    EXPECT_GE(v.time, before);
    EXPECT_LE(v.time, after);
    EXPECT_GT(v.version, 0) << "every text of a deleted note lies in its history";
  }
  EXPECT_EQ(Story(Versions("ALP Gen 2:1")), "deleted:other made:other");
  // A note never saved, a code of no open file, the summary: no versions, no box.
  EXPECT_TRUE(Versions("ALP Gen 3:1").empty());
  EXPECT_TRUE(Versions("QQQ Gen 1:1").empty());
  EXPECT_TRUE(Versions("ALP Summary").empty());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(NoteHistoryTest, TheTrashListsDeletedNotesAndARestoreBringsOneBackWithItsSpan) {
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1-5", "span"), 1);
  ASSERT_EQ(SAVENOTE("ALP Gen 2:1", "verse"), 1);
  ASSERT_EQ(DELETENOTE("ALP Gen 1:1-5"), 1);
  ASSERT_EQ(DELETENOTE("ALP Gen 2:1"), 1);
  std::vector<Deleted> trash = Trash(nullptr);
  ASSERT_EQ(trash.size(), 2u);
  EXPECT_EQ(trash[0].text, "verse") << "the newest delete first";
  EXPECT_EQ(trash[0].reference, "Genesis 2:1");
  EXPECT_EQ(trash[1].reference, "Genesis 1:1-5");
  EXPECT_EQ(trash[1].code, "ALP");
  EXPECT_TRUE(Trash("QQQ").empty());

  // The caller read no note there: a note saved meanwhile refuses the restore.
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1-5", "meanwhile"), 1);
  EXPECT_EQ(VxRestoreNote("ALP Gen 1:1-5", trash[1].version, nullptr), VX_CHANGE_CHANGED_MEANWHILE);
  EXPECT_EQ(Note("ALP Gen 1:1-5"), "meanwhile");
  ASSERT_EQ(DELETENOTE("ALP Gen 1:1-5"), 1);
  trash = Trash("ALP");
  ASSERT_EQ(trash.size(), 2u);
  EXPECT_EQ(trash[0].text, "meanwhile");
  EXPECT_EQ(trash[1].reference, "Genesis 2:1");
  EXPECT_EQ(VxRestoreNote("ALP Gen 1:1-5", trash[0].version, nullptr), VX_CHANGE_SAVED);
  EXPECT_EQ(Note("ALP Gen 1:1-5"), "meanwhile");
  EXPECT_EQ(Trash("ALP").size(), 1u);
  // An older version over the note, as the caller read it.
  const std::vector<Version> versions = Versions("ALP Gen 1:1-5");
  EXPECT_EQ(Story(versions),
            "restored:meanwhile deleted:meanwhile made:meanwhile deleted:span made:span");
  EXPECT_EQ(VxRestoreNote("ALP Gen 1:1-5", versions.back().version, "stale"),
            VX_CHANGE_CHANGED_MEANWHILE);
  EXPECT_EQ(VxRestoreNote("ALP Gen 1:1-5", versions.back().version, "meanwhile"), VX_CHANGE_SAVED);
  EXPECT_EQ(Note("ALP Gen 1:1-5"), "span");
  const NoteQueryRecord verse3{0, 1, 1, 3};
  EXPECT_EQ(ISTHEREANOTE(&verse3, 0), 1) << "the span's range entries are there";
  EXPECT_EQ(Story(Versions("ALP Gen 1:1-5")).substr(0, 14), "restored:span ");

  // A version of another note, or none at all, is refused with a box.
  EXPECT_EQ(VxRestoreNote("ALP Gen 1:1-5", trash[1].version, "span"), VX_CHANGE_FAILED);
  EXPECT_EQ(VxRestoreNote("ALP Gen 1:1-5", 999999, "span"), VX_CHANGE_FAILED);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_NE(boxes.boxes[0].text.find("is not in its history"), std::string::npos);
  EXPECT_EQ(Note("ALP Gen 2:1"), "<none>");
  // Restoring the text the note holds writes nothing.
  const size_t entries = Versions("ALP Gen 1:1-5").size();
  EXPECT_EQ(VxRestoreNote("ALP Gen 1:1-5", versions.back().version, "span"), VX_CHANGE_SAVED);
  EXPECT_EQ(Versions("ALP Gen 1:1-5").size(), entries);
}

TEST_F(NoteHistoryTest, WritesOfAProgramWithoutHistoryReadAsUnknownNeverAsFailures) {
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1", "mine"), 1);
  ASSERT_EQ(CLOSEFILES(0), 1);
  // The shell replaces the text twice: "shell 1" is lost, "shell 2" has no entry.
  Shell(
      "UPDATE note_records SET data = CAST('shell 1' || char(0) AS BLOB) WHERE key = 65537;"
      "UPDATE note_records SET data = CAST('shell 2' || char(0) AS BLOB) WHERE key = 65537;");
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  // "mine" was the record itself, which the shell replaced: no version holds it.
  EXPECT_EQ(Story(Versions("ALP Gen 1:1")), "?:shell 2");
  EXPECT_EQ(Versions("ALP Gen 1:1")[0].time, 0);
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1", "again"), 1);
  EXPECT_EQ(Story(Versions("ALP Gen 1:1")), "replaced:again ?:shell 2");

  // A file as an earlier release leaves it: no history table. It reads, and keeps history from
  // its first write here on.
  ASSERT_EQ(CLOSEFILES(0), 1);
  Shell("DROP TABLE note_history;");
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  EXPECT_EQ(Story(Versions("ALP Gen 1:1")), "?:again");
  EXPECT_TRUE(Trash(nullptr).empty());
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1", "kept"), 1);
  EXPECT_EQ(Story(Versions("ALP Gen 1:1")), "replaced:kept ?:again");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(NoteHistoryTest, ForgettingTrimsOnlyWhatItIsAskedTo) {
  for (const char* text : {"a", "b", "c", "d"}) ASSERT_EQ(SAVENOTE("ALP Gen 1:1", text), 1);
  ASSERT_EQ(SAVENOTE("ALP Gen 1:2", "x"), 1);
  ASSERT_EQ(DELETENOTE("ALP Gen 1:2"), 1);
  EXPECT_EQ(VxForgetHistory(nullptr, 0, 0), 0) << "nothing is forgotten unless asked";
  EXPECT_EQ(VxForgetHistory("ALP", 0, 2), 2);  // Gen 1:1 keeps its newest two entries
  EXPECT_EQ(Story(Versions("ALP Gen 1:1")), "replaced:d replaced:c ?:b");
  EXPECT_EQ(Trash("ALP").size(), 1u);
  EXPECT_EQ(VxForgetHistory("", 1, 0), 0) << "no entry is older than 1970";
  EXPECT_EQ(VxForgetHistory("", static_cast<int64_t>(std::time(nullptr)) + 10, 0), 4);
  EXPECT_EQ(Story(Versions("ALP Gen 1:1")), "?:d");
  EXPECT_TRUE(Trash("ALP").empty());
  EXPECT_EQ(Note("ALP Gen 1:1"), "d");
  EXPECT_TRUE(boxes.boxes.empty());
}

// The passage calls carry each note's dates: made by its first save after its last delete, changed
// by its latest change; 0 where the history does not tell.
TEST_F(NoteHistoryTest, PassageRecordsCarryTheDatesOfTheHistory) {
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1", "one"), 1);
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1", "two"), 1);
  ASSERT_EQ(SAVENOTE("ALP Gen 1:2", "shell"), 1);
  ASSERT_EQ(CLOSEFILES(0), 1);
  Shell("UPDATE note_records SET data = CAST('by hand' || char(0) AS BLOB) WHERE key = 131074;");
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  struct Dates {
    uint16_t first;
    int64_t made, changed;
  };
  for (const uint32_t textBytes : {0u, 100u}) {
    SCOPED_TRACE(textBytes);
    const std::vector<Dates> dates = TakeRecords<VxNoteRecord, Dates>(
        VxNotesOfPassage("Gen 1", "ALP", textBytes), [](const VxNoteRecord& r, auto&) {
          return Dates{r.firstVerse, r.madeTime, r.changedTime};
        });
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_GE(dates[0].made, before);
    EXPECT_GE(dates[0].changed, dates[0].made);
    EXPECT_GE(dates[1].made, before) << "made by this library";
    EXPECT_EQ(dates[1].changed, 0) << "changed since by another program";
  }
  const std::vector<int64_t> searched = TakeRecords<VxNoteRecord, int64_t>(
      VxSearchNotes("two", nullptr, "ALP", 0, 0),
      [](const VxNoteRecord& r, auto&) { return r.changedTime; });
  ASSERT_EQ(searched.size(), 1u);
  EXPECT_GE(searched[0], before);
  EXPECT_TRUE(boxes.boxes.empty());
}

// The made and changed times of the note of ALP on the passage, as VxNotesOfPassage gives them.
std::pair<int64_t, int64_t> DatesOf(const char* passage) {
  const std::vector<std::pair<int64_t, int64_t>> dates =
      TakeRecords<VxNoteRecord, std::pair<int64_t, int64_t>>(
          VxNotesOfPassage(passage, "ALP", 0), [](const VxNoteRecord& r, auto&) {
            return std::pair{r.madeTime, r.changedTime};
          });
  EXPECT_EQ(dates.size(), 1u) << passage;
  return dates.empty() ? std::pair<int64_t, int64_t>{-1, -1} : dates[0];
}

// A passage with many notes ending close together dates them by one pass over its files' history
// and records: each note's dates are the ones a passage holding it alone gives, whatever its
// history (dated, replaced, deleted and made again, changed by another program, its "made" entry
// forgotten, deleted and gone).
TEST_F(NoteHistoryTest, ManyNotesOfAPassageCarryTheDatesEachCarriesAlone) {
  std::vector<std::string> requests;
  std::vector<std::string> texts;
  for (int verse = 1; verse <= 24; ++verse) {
    requests.push_back("ALP Gen 1:" + std::to_string(verse));
    texts.push_back("note " + std::to_string(verse));
  }
  std::vector<VxDatedNoteToSave> batch;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const int64_t made = 1500000000 + static_cast<int64_t>(i) * 1000;
    batch.push_back({requests[i].c_str(), texts[i].c_str(), made, made + 500});
  }
  ASSERT_EQ(VxSaveDatedNotes(batch.data(), static_cast<uint32_t>(batch.size())), batch.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const char* request = requests[i].c_str();
    switch (i % 6) {
      case 1:
        ASSERT_EQ(SAVENOTE(request, "replaced"), 1);
        break;
      case 2:
        ASSERT_EQ(DELETENOTE(request), 1);
        ASSERT_EQ(SAVENOTE(request, "made again"), 1);
        break;
      case 4:
        ASSERT_EQ(DELETENOTE(request), 1);
        break;
      default:
        break;
    }
  }
  ASSERT_EQ(CLOSEFILES(0), 1);
  // Gen 1:4 and 1:10 changed by another program; Gen 1:6 and 1:12 lose their "made" entries.
  Shell(
      "UPDATE note_records SET data = CAST('by hand' || char(0) AS BLOB) WHERE key IN "
      "(262148, 655370);"
      "DELETE FROM note_history WHERE kind = 1 AND key IN (393222, 786444);");
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  for (const uint32_t textBytes : {0u, 100u}) {
    SCOPED_TRACE(textBytes);
    struct Dated {
      std::string reference;
      int64_t made, changed;
    };
    const std::vector<Dated> together = TakeRecords<VxNoteRecord, Dated>(
        VxNotesOfPassage("Gen 1", "ALP", textBytes), [](const VxNoteRecord& r, auto& textAt) {
          return Dated{textAt(r.referenceOffset), r.madeTime, r.changedTime};
        });
    ASSERT_EQ(together.size(), 20u);  // the four deleted ones are gone
    int dated = 0;
    for (const Dated& note : together) {
      SCOPED_TRACE(note.reference);
      EXPECT_EQ(std::pair(note.made, note.changed), DatesOf(note.reference.c_str()));
      dated += note.made != 0 && note.changed != 0;
    }
    EXPECT_GE(dated, 8) << "most notes are dated both ways";
  }
  EXPECT_EQ(DatesOf("Gen 1:4").second, 0) << "changed by another program";
  EXPECT_EQ(DatesOf("Gen 1:6").first, 0) << "its making forgotten";
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(NoteHistoryTest, DatedSavesKeepTheGivenTimesInTheDatesAndTheVersions) {
  const int64_t made = 1500000000, changed = 1600000000;
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  ASSERT_EQ(SAVENOTE("ALP Gen 5:1", "here before"), 1);
  const VxDatedNoteToSave batch[] = {
      {"ALP Gen 1:1", "made, then changed", made, changed},
      {"ALP Gen 1:2", "made once", 0, changed},
      {"ALP Gen 1:3", "made and changed at once", changed, changed},
      {"ALP Gen 1:29-3:2", "a span", made, changed},
      {"ALP Gen 5:1", "over a note", made, changed},
      {"ALP Gen 4:1", "now", 0, 0},
  };
  ASSERT_EQ(VxSaveDatedNotes(batch, 6), 6u);
  EXPECT_TRUE(boxes.boxes.empty()) << testing::PrintToString(boxes.Texts());
  EXPECT_EQ(DatesOf("Gen 1:1"), std::pair(made, changed));
  EXPECT_EQ(DatesOf("Gen 1:2"), std::pair(changed, changed)) << "made 0: made by the save";
  EXPECT_EQ(DatesOf("Gen 1:3"), std::pair(changed, changed));
  const NoteQueryRecord inSpan{0, 1, 2, 5};
  EXPECT_EQ(ISTHEREANOTE(&inSpan, 0), 1) << "range entries are saved with the note";
  // The texts between the making and the last change are not known: one version, a replace.
  const std::vector<Version> dated = Versions("ALP Gen 1:1");
  ASSERT_EQ(dated.size(), 1u);
  EXPECT_EQ(Story(dated), "replaced:made, then changed");
  EXPECT_EQ(dated[0].time, changed);
  EXPECT_EQ(Story(Versions("ALP Gen 1:2")), "made:made once");
  EXPECT_EQ(Story(Versions("ALP Gen 1:3")), "made:made and changed at once");
  // A note saved over keeps its own made time; the text it held is a version, as ever.
  const std::pair<int64_t, int64_t> over = DatesOf("Gen 5:1");
  EXPECT_GE(over.first, before);
  EXPECT_EQ(over.second, changed);
  const std::vector<Version> replaced = Versions("ALP Gen 5:1");
  EXPECT_EQ(Story(replaced), "replaced:over a note made:here before");
  ASSERT_EQ(replaced.size(), 2u);
  EXPECT_EQ(replaced[0].time, changed);
  EXPECT_GE(replaced[1].time, before);
  const std::pair<int64_t, int64_t> now = DatesOf("Gen 4:1");
  EXPECT_GE(now.first, before);
  EXPECT_EQ(now.first, now.second);

  // The same text again records nothing, whatever its times.
  const VxDatedNoteToSave again[] = {{"ALP Gen 1:1", "made, then changed", 1, 2}};
  ASSERT_EQ(VxSaveDatedNotes(again, 1), 1u);
  EXPECT_EQ(Versions("ALP Gen 1:1").size(), 1u);
  EXPECT_EQ(DatesOf("Gen 1:1"), std::pair(made, changed));
  // Once the making is forgotten, the made time is not known, not that of the replace.
  VxForgetHistory("ALP", changed, 0);
  EXPECT_EQ(DatesOf("Gen 1:1"), std::pair(int64_t{0}, changed));
  // Deleted, the note is in the trash and comes back from it.
  ASSERT_EQ(DELETENOTE("ALP Gen 1:1"), 1);
  const std::vector<Deleted> trash = Trash("ALP");
  ASSERT_EQ(trash.size(), 1u);
  EXPECT_EQ(VxRestoreNote("ALP Gen 1:1", trash[0].version, nullptr), VX_CHANGE_SAVED);
  EXPECT_EQ(Note("ALP Gen 1:1"), "made, then changed");
  EXPECT_TRUE(boxes.boxes.empty()) << testing::PrintToString(boxes.Texts());
}

TEST_F(NoteHistoryTest, DatedSavesRefuseTimesThatAreNoTimesWithABoxAndSaveNothing) {
  const int64_t latest = 253402300799;  // 9999-12-31 23:59:59 UTC
  const struct {
    int64_t made, changed;
    const char* box;
  } cases[] = {
      {-1, 0, "Note 2 of the batch: the time -1 is no time from 1970 to 9999"},
      {0, -5, "Note 2 of the batch: the time -5 is no time from 1970 to 9999"},
      {0, latest + 1, "Note 2 of the batch: the time 253402300800 is no time from 1970 to 9999"},
      {20, 10,
       "Note 2 of the batch was made at 20, after it was changed at 10; no note was saved."},
      {latest, 0, "Note 2 of the batch was made at 253402300799, after it was changed at "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    boxes.Clear();
    const VxDatedNoteToSave batch[] = {{"ALP Gen 1:1", "kept out", 1, 2},
                                       {"ALP Gen 1:2", "refused", c.made, c.changed}};
    EXPECT_EQ(VxSaveDatedNotes(batch, 2), 0u);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.rfind(c.box, 0), 0u) << boxes.boxes[0].text;
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
    EXPECT_EQ(Note("ALP Gen 1:1"), "<none>") << "nothing was written";
  }
  // The times are checked after the text: a note that is too long says so first.
  boxes.Clear();
  const std::string tooLong(VX_NOTE_MAX_LENGTH + 1, 'x');
  const VxDatedNoteToSave longOne[] = {{"ALP Gen 1:1", tooLong.c_str(), -1, -1}};
  EXPECT_EQ(VxSaveDatedNotes(longOne, 1), 0u);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text.rfind("Note 1 of the batch is too long", 0), 0u);
  const VxDatedNoteToSave latestAllowed[] = {{"ALP Gen 1:1", "far off", latest, latest}};
  boxes.Clear();
  EXPECT_EQ(VxSaveDatedNotes(latestAllowed, 1), 1u);
  EXPECT_EQ(DatesOf("Gen 1:1"), std::pair(latest, latest));
  EXPECT_EQ(VxSaveDatedNotes(nullptr, 1), 0u);
  EXPECT_EQ(VxSaveDatedNotes(nullptr, 0), 0u);
  EXPECT_EQ(boxes.boxes.size(), 1u) << "a missing batch of notes is refused, an empty one is not";
}

}  // namespace
}  // namespace vellix
