// GETNOTE, SAVENOTE and DELETENOTE as a host calls them, the range entries every save and delete
// leaves in the file, and one transaction per call.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "indexlib/note_file_contents.h"
#include "note_set_fixture.h"
#include "support/faulty_vfs.h"

namespace vellix {
namespace {

// The VerseIndex of a verse, counted through the exported chapter and verse counts.
uint16_t VerseIndexOf(uint16_t book, uint16_t chapter, uint16_t verse) {
  // Verses count on through the whole Bible from 1 at Gen 1:1. Gen 1 has 31 verses, so Gen 2:3 is
  // 31 + 3 = 34. A verse number beyond the end of its chapter is not refused here: it would run on
  // into the next chapter.
  unsigned index = 0;
  for (uint16_t b = 1; b < book; ++b) {
    for (uint16_t c = 1; c <= NUMOFCHAPTERS(b); ++c) index += NUMOFVERSES(b, c);
  }
  for (uint16_t c = 1; c < chapter; ++c) index += NUMOFVERSES(book, c);
  return static_cast<uint16_t>(index + verse);
}

std::string KeyData(uint16_t start, uint16_t end) {
  // The end goes into the high half and the start into the low half: for Gen 1:29-3:2, start 29
  // and end 58 give 58 * 65536 + 29 = 3801117. The cast comes before the shift, so the shift is
  // done on an unsigned 32-bit value.
  const uint32_t key = static_cast<uint32_t>(end) << 16 | start;
  const auto bytes = NoteKeyBytes(key);
  return std::string(bytes.begin(), bytes.end());
}

// The verse keys of a table's entries whose data is the key (start, end).
std::vector<uint16_t> KeysOf(const RangeEntries& table, uint16_t start, uint16_t end) {
  std::vector<uint16_t> keys;
  for (const auto& [entry, data] : table) {
    // Several notes can have an entry under the same verse, so the data decides which note an
    // entry belongs to. The keys come back in the table's own order, which is why the expected
    // lists below are ascending.
    if (data == KeyData(start, end)) keys.push_back(entry.first);
  }
  return keys;
}

std::vector<uint16_t> Verses(uint16_t first, uint16_t last) {
  std::vector<uint16_t> verses;
  // The counter is wider than uint16_t, so the loop would end even with last at 65535, where a
  // 16-bit counter would wrap to 0. When first is greater than last the result is empty.
  for (unsigned v = first; v <= last; ++v) verses.push_back(static_cast<uint16_t>(v));
  return verses;
}

// The verses of both chapters, one after the other.
std::vector<uint16_t> VersesOfChapters(uint16_t book1, uint16_t chapter1, uint16_t book2,
                                       uint16_t chapter2) {
  std::vector<uint16_t> verses =
      Verses(VerseIndexOf(book1, chapter1, 1),
             VerseIndexOf(book1, chapter1, NUMOFVERSES(book1, chapter1)));
  const std::vector<uint16_t> second =
      Verses(VerseIndexOf(book2, chapter2, 1),
             VerseIndexOf(book2, chapter2, NUMOFVERSES(book2, chapter2)));
  verses.insert(verses.end(), second.begin(), second.end());
  return verses;
}

// Verse 1 of every chapter strictly between the two chapters.
std::vector<uint16_t> ChaptersBetween(uint16_t book1, uint16_t chapter1, uint16_t book2,
                                      uint16_t chapter2) {
  std::vector<uint16_t> starts;
  // From Gen 49 to Exod 2 this gives Gen 50 and Exod 1: c runs from 50 to 51, rolls over into book
  // 2, and stops at chapter 2. Neighbouring chapters give an empty list.
  for (uint16_t b = book1, c = chapter1 + 1; b < book2 || (b == book2 && c < chapter2); ++c) {
    if (c > NUMOFCHAPTERS(b)) {
      ++b;
      // The loop's ++c still runs after continue, so 0 becomes chapter 1, and the loop condition
      // is tested again before the new book's chapter is used.
      c = 0;
      continue;
    }
    starts.push_back(VerseIndexOf(b, c, 1));
  }
  return starts;
}

class NoteRecordsTest : public AlphaFileTestBase {
 protected:
  // Reads the note file by its path instead of through the calls under test, so a wrong save
  // cannot be hidden by an equally wrong read. EXPECT is used because gtest's ASSERT macros cannot
  // stand in a function that returns a value.
  NoteFileContents Contents() const {
    NoteFileContents contents;
    EXPECT_EQ(ReadContents(folder.NotePath("alpha"), contents), "");
    return contents;
  }
  // The address of the first slot, as the third field of the MSG_ACTIVATE_FILE message carries it.
  intptr_t Slot() const { return reinterpret_cast<intptr_t>(host.Slots().at(0)); }
};

TEST_F(NoteRecordsTest, NotesAreSavedReadReplacedAndDeletedByRequest) {
  EXPECT_EQ(SAVENOTE("ALP Gen 1:1-5", "first"), 1);
  EXPECT_EQ(host.messages, (std::vector<HostMessage>{{MSG_ACTIVATE_FILE, 0, Slot()}}));
  // Any character separates the code from the reference.
  for (const char* request :
       {"ALP Gen 1:1-5", "ALP-Gen 1:1-5", "ALP\x01Gen 1:1-5", "ALP\xffGen 1:1,5"}) {
    // The 7s tell an output that was set to 0 from one that was left alone. The last request
    // writes 1:1,5 with a comma and still finds the note, because a key holds just the first and
    // last verse.
    uint16_t zero = 7, flag = 7;
    EXPECT_EQ(TakeBlockText(GETNOTE(request, &zero, &flag)), "first") << request;
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(flag, 0);
  }
  EXPECT_EQ(SAVENOTE("ALP-Genesis 1:1-5", "second"), 1);
  // After closing and opening, the text has to come from the file. The long book name and the
  // other separator must have led to the same record, or the count below would be 3.
  Reopen();
  EXPECT_EQ(NoteText("ALP Gen 1:1-5"), "second");
  EXPECT_EQ(Contents().notes.size(), 2u) << "the summary and one note";

  // The saves and reads above leave their own messages; without this the delete's single message
  // could not be checked exactly.
  host.messages.clear();
  EXPECT_EQ(DELETENOTE("ALP#Gen 1:1-5"), 1);
  EXPECT_EQ(host.messages, (std::vector<HostMessage>{{MSG_ACTIVATE_FILE, 0, Slot()}}));
  EXPECT_EQ(DELETENOTE("ALP Gen 1:1-5"), 0);
  uint16_t zero = 7, flag = 7;
  EXPECT_EQ(GETNOTE("ALP Gen 1:1-5", &zero, &flag), 0);
  EXPECT_EQ(zero, 0) << "written for a missing note too";
  EXPECT_EQ(flag, 0);
  Reopen();
  EXPECT_EQ(NoteText("ALP Gen 1:1-5"), "<no block>");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(NoteRecordsTest, ACodeThatNamesNoOpenFileChangesNothing) {
  for (const char* request : {"XYZ Gen 1:1", "alp Gen 1:1", "AL  Gen 1:1", " ALP Gen 1:1"}) {
    uint16_t zero = 7, flag = 7;
    EXPECT_EQ(GETNOTE(request, &zero, &flag), 0) << request;
    // This differs from a missing note in an open file, where both outputs are set to 0: here the
    // request is turned down before they are touched.
    EXPECT_EQ(zero, 7) << "no output is written";
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(DELETENOTE(request), 0);
    EXPECT_TRUE(boxes.boxes.empty()) << request << ": a read or delete shows no box";
    // A save that stores nothing says so: its text would be lost without a word.
    EXPECT_EQ(SAVENOTE(request, "text"), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u) << request;
    EXPECT_EQ(boxes.boxes[0].text, "No open note file has the code \"" +
                                       std::string(request).substr(0, 3) + "\" of the request \"" +
                                       request + "\"; the note was not saved.");
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
    // The next request again expects no box after its read and delete, so the box of this save
    // must be gone by then.
    boxes.Clear();
  }
  EXPECT_TRUE(host.messages.empty()) << "no file was activated";
  // The one record is the summary the file was made with.
  EXPECT_EQ(Contents().notes.size(), 1u);
}

TEST_F(NoteRecordsTest, TheSummaryIsReadReplacedAndDeletedUnderItsReference) {
  EXPECT_EQ(NoteText("ALP Summary"), "^^~ALP~@@<0<>0>");
  EXPECT_EQ(SAVENOTE("ALP Summary", "^^~ALP~@@<0<>2>"), 1);
  EXPECT_EQ(NoteText("ALP Summary"), "^^~ALP~@@<0<>2>");
  // The summary is stored among the notes but covers no verses, so saving it adds no range
  // entries.
  EXPECT_EQ(Contents().rangeTable.size(), 0u);
  EXPECT_EQ(DELETENOTE("ALP Summary"), 1);
  EXPECT_EQ(NoteText("ALP Summary"), "<no block>");
  EXPECT_TRUE(Contents().notes.empty());
}

// Text that names no passage gives the summary record's key; no save or delete goes through it.
TEST_F(NoteRecordsTest, AReferenceThatNamesNoPassageNeverReachesTheSummary) {
  // The word has to match exactly: "summary" in lower case and "Summary " with a blank at its end
  // are both refused.
  for (const char* reference : {"", "Gen 99:1", "summary", "Summary ", "nonsense", " 0"}) {
    boxes.Clear();
    const std::string request = std::string("ALP ") + reference;
    EXPECT_EQ(SAVENOTE(request.c_str(), "overwritten?"), 0) << reference;
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("names no passage"), std::string::npos);
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
    EXPECT_EQ(DELETENOTE(request.c_str()), 0);
    EXPECT_EQ(NoteText(request), "<no block>");
  }
  EXPECT_EQ(NoteText("ALP Summary"), "^^~ALP~@@<0<>0>");
}

TEST_F(NoteRecordsTest, RequestsOfTheWrongLengthAreRefused) {
  // "ALP Gen 1:1" has 11 characters, and 138 blanks bring it to 149, the longest request taken.
  // The blanks do not change the passage, so the text is found under the short request below.
  const std::string longest = "ALP Gen 1:1" + std::string(138, ' ');
  ASSERT_EQ(longest.size(), 149u);
  EXPECT_EQ(SAVENOTE(longest.c_str(), "fits"), 1);
  EXPECT_EQ(NoteText("ALP Gen 1:1"), "fits");
  // The lengths are 0, 1 and 3, too short for a code, a separator and a reference, then 150, one
  // past the limit, and 100000.
  for (const std::string& request : {std::string(), std::string("A"), std::string("ALP"),
                                     longest + " ", std::string(100000, 'A')}) {
    boxes.Clear();
    uint16_t zero = 7, flag = 7;
    EXPECT_EQ(GETNOTE(request.c_str(), &zero, &flag), 0);
    EXPECT_EQ(zero, 7);
    EXPECT_EQ(SAVENOTE(request.c_str(), "text"), 0);
    EXPECT_EQ(DELETENOTE(request.c_str()), 0);
    // Here the read and the delete show a box too, unlike a request whose code names no open file,
    // where only the save does.
    ASSERT_EQ(boxes.boxes.size(), 3u) << request.size();
    const char* why = request.size() < 4 ? "names no note" : "longer than 149 characters";
    EXPECT_NE(boxes.boxes[0].text.find(why), std::string::npos) << boxes.boxes[0].text;
    EXPECT_LT(boxes.boxes[0].text.size(), 300u) << "a hostile request is not copied whole";
  }
  EXPECT_EQ(GETNOTE(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(SAVENOTE("ALP Gen 1:2", nullptr), 1) << "a NULL text is the empty note";
  // An empty note is a stored record: it reads as "" and not as "<no block>", which stands for a
  // missing one.
  EXPECT_EQ(NoteText("ALP Gen 1:2"), "");
}

TEST_F(NoteRecordsTest, NotesUpToTheReadBlockRoundTripAndLongerOnesAreRefused) {
  // With the terminating zero this fills the 30000-byte read block exactly, so 29999 is the
  // longest text that can be read back whole.
  std::string text(29999, '\0');
  // Runs through the byte values 1 to 255 and starts over: i = 254 gives 255, i = 255 gives 1. A
  // zero byte would end the C string early, so it is left out.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(1 + i % 255);
  EXPECT_EQ(SAVENOTE("ALP Gen 1:2", text.c_str()), 1);
  const VxHandle block = GETNOTE("ALP Gen 1:2", nullptr, nullptr);
  EXPECT_EQ(VxGlobalSize(block), 30000u);
  EXPECT_EQ(TakeBlockText(block), text);

  for (const std::size_t length : {std::size_t{30000}, std::size_t{100000}}) {
    boxes.Clear();
    const std::string tooLong(length, 'y');
    EXPECT_EQ(SAVENOTE("ALP Gen 1:2", tooLong.c_str()), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("at most 29999 characters"), std::string::npos);
    // The caption of this refusal is the reference of the note, where a request refused for its
    // form has "Error".
    EXPECT_EQ(boxes.boxes[0].caption, "Gen 1:2");
    EXPECT_EQ(NoteText("ALP Gen 1:2"), text) << "the note stays as it was";
  }
}

TEST_F(NoteRecordsTest, GlobalMemoryFailuresAreReported) {
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1", "text"), 1);
  // A failed allocation leaves no block to return, so the result is 0. A failed lock comes after
  // the block was made: the caller still gets a handle of full size that reads as empty text, and
  // only the box tells it from an empty note.
  VxFailAfter(VX_FAULT_GLOBAL_ALLOC, 0);
  EXPECT_EQ(GETNOTE("ALP Gen 1:1", nullptr, nullptr), 0);
  VxFailAfter(VX_FAULT_GLOBAL_LOCK, 0);
  const VxHandle zeros = GETNOTE("ALP Gen 1:1", nullptr, nullptr);
  EXPECT_EQ(VxGlobalSize(zeros), 30000u);
  EXPECT_EQ(TakeBlockText(zeros), "");
  const std::vector<RecordedBox> expected = {{0, "GlobalAlloc Error in GetTheNote", "Error", 0},
                                             {0, "GlobalLock Error in GetTheNote", "Error", 0}};
  EXPECT_EQ(boxes.boxes, expected);
}

// A slot that reads ST_Open keeps the database as it is, here closed: every call fails as the
// index library fails, and only the failed save is reported.
TEST_F(NoteRecordsTest, AFileTheHostKeepsClosedFailsEveryCall) {
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1", "stored"), 1);
  HostSlot& slot = *host.Slots().at(0);
  // The file is closed properly first and its state then set by hand, so the slot claims to be
  // open while its database is not.
  ASSERT_EQ(host.Close(slot), 0);
  slot.state = ST_Open;
  EXPECT_EQ(SAVENOTE("ALP Gen 1:2", "lost?"), 0);
  EXPECT_EQ(boxes.boxes,
            (std::vector<RecordedBox>{{0, "Save Note Error: csave Failed", "Gen 1:2", 0}}));
  EXPECT_EQ(NoteText("ALP Gen 1:1"), "<no block>");
  EXPECT_EQ(DELETENOTE("ALP Gen 1:1"), 0);
  EXPECT_EQ(boxes.boxes.size(), 1u);
  // State 0 makes the next call open the file again, which shows that the failed calls did the
  // stored note no harm.
  slot.state = 0;
  EXPECT_EQ(NoteText("ALP Gen 1:1"), "stored") << "opened again at the next use";
}

// What a reference should leave in the two tables. Verses in the first and last chapter of a range
// get one entry each in rangeTable, and each chapter strictly between them gets one in
// wholeChapters under its verse 1. Gen 1:29-3:2 gives 29, 30, 31, 57 and 58, and 32 for chapter 2.
// A single verse, a chapter or a book has no entries.
struct RangeCase {
  std::string reference;
  std::vector<uint16_t> rangeTable;
  std::vector<uint16_t> wholeChapters;
};

TEST_F(NoteRecordsTest, RangeEntriesFollowEverySaveAndDelete) {
  const uint16_t gen49 = VerseIndexOf(1, 49, 1), gen50 = VerseIndexOf(1, 50, 1);
  const uint16_t exod1 = VerseIndexOf(2, 1, 1), exod2 = VerseIndexOf(2, 2, 1);
  // Starts with all of Gen 49, since gen50 - 1 is that chapter's last verse; Exod 2:1-3 follow on
  // the next line.
  std::vector<uint16_t> crossing = Verses(gen49, gen50 - 1);
  crossing.insert(crossing.end(), {exod2, uint16_t(exod2 + 1), uint16_t(exod2 + 2)});
  std::vector<uint16_t> twoChapters = Verses(30, 56);
  const RangeCase cases[] = {
      {"Gen 1:29-3:2", {29, 30, 31, 57, 58}, {32}},
      {"Gen 1:1-2:25", Verses(1, 56), {}},
      {"Gen 1:30-2:25", twoChapters, {}},
      {"Gen 1:1-5", Verses(1, 5), {}},
      {"Gen 1:1,2", {1, 2}, {}},
      {"Gen 1:29-50:1", {29, 30, 31, gen50}, Verses(2, 49)},  // chapters, by their verse 1 below
      {"Gen 49:1-Exod 2:3", crossing, {gen50, exod1}},
      {"Gen 1:1", {}, {}},
      {"Gen 2", {}, {}},
      {"Gen", {}, {}},
      // Runs of whole books and a whole-chapter shape across books get the entries of any other
      // range across books: they have no exact key that a lookup asks for.
      {"Gen 1:1-Exod 40:38", VersesOfChapters(1, 1, 2, 40), ChaptersBetween(1, 1, 2, 40)},
      {"Lev 1:1-Num 36:13", VersesOfChapters(3, 1, 4, 36), ChaptersBetween(3, 1, 4, 36)},
      {"Gen 2:1-Exod 2:25", VersesOfChapters(1, 2, 2, 2), ChaptersBetween(1, 2, 2, 2)},
  };
  // Each case is copied because the chapter numbers 2 to 49 of one of them are rewritten as verse
  // indexes, and the array is const.
  for (RangeCase c : cases) {
    if (c.reference == "Gen 1:29-50:1") {
      for (uint16_t& chapter : c.wholeChapters) chapter = VerseIndexOf(1, chapter, 1);
    }
    const std::string request = "ALP " + c.reference;
    ASSERT_EQ(SAVENOTE(request.c_str(), "note"), 1) << c.reference;
    const NoteFileContents saved = Contents();
    // The file holds the summary and this note, and the note has the greater key. Its low 16 bits
    // are the start and the high 16 bits the end, so 3801117 splits into 29 and 58.
    const uint16_t start = static_cast<uint16_t>(saved.notes.rbegin()->first);
    const uint16_t end = static_cast<uint16_t>(saved.notes.rbegin()->first >> 16);
    EXPECT_EQ(KeysOf(saved.rangeTable, start, end), c.rangeTable) << c.reference;
    // The sizes are compared as well because KeysOf passes over entries with other data, so a
    // stray entry would otherwise go unnoticed.
    EXPECT_EQ(saved.rangeTable.size(), c.rangeTable.size()) << c.reference;
    EXPECT_EQ(KeysOf(saved.wholeChapters, start, end), c.wholeChapters) << c.reference;
    EXPECT_EQ(saved.wholeChapters.size(), c.wholeChapters.size()) << c.reference;

    ASSERT_EQ(SAVENOTE(request.c_str(), "edited"), 1);
    NoteFileContents edited = Contents();
    EXPECT_EQ(edited.rangeTable, saved.rangeTable) << "an edit adds no entries";
    EXPECT_EQ(edited.wholeChapters, saved.wholeChapters);

    ASSERT_EQ(DELETENOTE(request.c_str()), 1) << c.reference;
    const NoteFileContents deleted = Contents();
    EXPECT_TRUE(deleted.rangeTable.empty()) << c.reference;
    EXPECT_TRUE(deleted.wholeChapters.empty()) << c.reference;
    EXPECT_EQ(deleted.notes.size(), 1u);
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

// The three notes meet in the tables: verse 31 has an entry from each, and chapter 2 one from
// "wide" and one from "other". The delete must therefore match the note's key in the data, not
// just the verse.
TEST_F(NoteRecordsTest, DeletingOneOfTwoOverlappingNotesKeepsTheOther) {
  ASSERT_EQ(SAVENOTE("ALP Gen 1:29-3:2", "wide"), 1);
  ASSERT_EQ(SAVENOTE("ALP Gen 1:30-2:3", "narrow"), 1);
  ASSERT_EQ(SAVENOTE("ALP Gen 1:31-3:1", "other"), 1);
  ASSERT_EQ(DELETENOTE("ALP Gen 1:30-2:3"), 1);
  const NoteFileContents contents = Contents();
  EXPECT_EQ(KeysOf(contents.rangeTable, 29, 58), (std::vector<uint16_t>{29, 30, 31, 57, 58}));
  EXPECT_EQ(KeysOf(contents.rangeTable, 31, 57), (std::vector<uint16_t>{31, 57}));
  // "wide" leaves 5 entries and "other" 2. The deleted note had 30 to 34, and none of these may
  // remain under its key.
  EXPECT_EQ(contents.rangeTable.size(), 7u);
  EXPECT_EQ(KeysOf(contents.wholeChapters, 29, 58), (std::vector<uint16_t>{32}));
  EXPECT_EQ(KeysOf(contents.wholeChapters, 31, 57), (std::vector<uint16_t>{32}));
  EXPECT_EQ(contents.wholeChapters.size(), 2u);
}

// Every write and every sync of a save and of a delete fails in turn: the call reports it and
// leaves the file exactly as it was, or it succeeds whole.
TEST_F(NoteRecordsTest, ASaveOrADeleteIsAllOrNothing) {
  // The files are closed before the faulty layer is set up and opened after it, so that their
  // writes and syncs pass through it.
  ASSERT_EQ(CLOSEFILES(0), 1);
  FaultyVfs vfs;
  ASSERT_TRUE(vfs.ok());
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1", "neighbour"), 1);
  const char* request = "ALP Gen 1:29-50:1";
  for (const bool save : {true, false}) {
    for (const FaultyVfs::Fault fault : {FaultyVfs::Fault::kWrite, FaultyVfs::Fault::kSync}) {
      // A save starts from a file without the note, a delete from one with it.
      if (save) {
        // The result is not checked, because in the first round there is no such note to delete.
        DELETENOTE(request);
      } else {
        ASSERT_EQ(SAVENOTE(request, "long range"), 1);
      }
      // Lets the first write or sync fail, then the second, and so on. A failed call must change
      // nothing, so each try starts from the same file. The loop ends at the first n the call does
      // not reach, where it has to succeed.
      for (int n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << (save ? "save" : "delete") << ", failure " << n);
        boxes.Clear();
        const NoteFileContents before = Contents();
        vfs.FailNth(fault, n);
        const uint16_t result = save ? SAVENOTE(request, "long range") : DELETENOTE(request);
        const bool fired = vfs.Fired();
        // Disarmed before the file is read back, so a fault that did not fire cannot strike later;
        // whether it fired is noted first.
        vfs.Disarm();
        const NoteFileContents after = Contents();
        if (!fired) {
          EXPECT_GT(n, 2) << "the call wrote and synced";
          EXPECT_EQ(result, 1);
          EXPECT_EQ(after.notes.count(VerseIndexOf(1, 50, 1) * 65536u + 29), save ? 1u : 0u);
          // The 4 entries are verses 29 to 31 and Gen 50:1, the 48 below are chapters 2 to 49. The
          // neighbour note is a single verse and adds none, so a delete brings both tables to 0.
          EXPECT_EQ(after.rangeTable.size(), save ? 4u : 0u);
          EXPECT_EQ(after.wholeChapters.size(), save ? 48u : 0u);
          break;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(after, before);
        EXPECT_EQ(boxes.boxes.size(), 1u);
        // Ends the test if the fault fires at every n, which would otherwise loop without end.
        ASSERT_LT(n, 100) << "a call should need few writes";
      }
    }
  }
  EXPECT_EQ(NoteText("ALP Gen 1:1"), "neighbour");
}

}  // namespace
}  // namespace vellix
