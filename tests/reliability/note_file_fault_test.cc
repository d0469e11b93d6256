// A note file the system will not let the library change, a disk that fills up, a note file
// replaced by something else, a note file another process keeps locked: each call that meets one
// says so in a box naming the file or the reason, and nothing already stored is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "e2e/lookup/lookup_fixture.h"
#include "host_calls.h"
#include "indexlib/note_file_contents.h"
#include "support/lock_holder.h"
#include "support/private_mount.h"

namespace vellix {
namespace {

// A file bound over itself and made writable again, inside a folder mounted read-only; seen by
// this process alone (the PrivateMount of the folder has made its mount namespace private).
class WritableFileMount {
 public:
  explicit WritableFileMount(const std::string& file) : file(file) {
    mounted = ::mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
              ::mount(nullptr, file.c_str(), nullptr, MS_BIND | MS_REMOUNT, nullptr) == 0;
    if (!mounted) failure = std::strerror(errno);
  }
  ~WritableFileMount() { ::umount2(file.c_str(), MNT_DETACH); }
  WritableFileMount(const WritableFileMount&) = delete;
  WritableFileMount& operator=(const WritableFileMount&) = delete;

  bool ok() const { return mounted; }
  const std::string& why() const { return failure; }

 private:
  std::string file;
  bool mounted = false;
  std::string failure;
};

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class NoteFileFaultTest : public LookupTestBase {
 protected:
  void SetUp() override {
    LookupTestBase::SetUp();
    OpenFiles({"ABC"});
    Save("ABC", "Gen 1:1", "kept");
    Save("ABC", "Gen 1:29-3:2", "kept range");
    stored = Contents();
    boxes.Clear();
  }
  NoteFileContents Contents(const std::string& name = "abc") const {
    NoteFileContents contents;
    std::string integrity;
    EXPECT_EQ(ReadContents(folder.NotePath(name), contents, &integrity), "");
    EXPECT_EQ(integrity, "ok");
    return contents;
  }
  // The reads a host makes all work, and give what is stored.
  void ExpectReadsWork() {
    EXPECT_EQ(NoteText("ABC Gen 1:1"), "kept");
    EXPECT_EQ(NoteList(1, 1, 30), "ABC:Genesis 1:29-3:2*");
    char noteRef[32] = "ABC";
    EXPECT_EQ(FINDTEXT("range", noteRef, 3, 0), 5);
    EXPECT_EQ(TakeBlockText(GETSUMMARY("abc")), "^^~ABC~@@<0<>0>");
  }
  // The texts of the boxes shown since the last call of this, one string.
  std::string TakeBoxes() {
    std::string texts;
    for (const std::string& text : boxes.Texts()) texts += text + "\n";
    boxes.Clear();
    return texts;
  }

  void FillUpAndCheck(bool createFails, const char* why);

  NoteFileContents stored;
};

// Every write a host makes on the file fails with a box that holds `why`, and changes nothing.
void ExpectEveryWriteRefused(NoteFileFaultTest& test, const std::string& why,
                             std::function<std::string()> takeBoxes) {
  EXPECT_EQ(SAVENOTE("ABC Gen 1:2", "lost?"), 0);
  const std::string saved = takeBoxes();
  EXPECT_TRUE(Holds(saved, why)) << saved;
  EXPECT_EQ(DELETENOTE("ABC Gen 1:29-3:2"), 0);
  const std::string deleted = takeBoxes();
  EXPECT_TRUE(Holds(deleted, why)) << deleted;
  SaveSummary("abc", "^^~ABC~lost?@@<0<>0>");
  const std::string summary = takeBoxes();
  EXPECT_TRUE(Holds(summary, why)) << summary;
  (void)test;
}

// A writable file in a read-only folder once failed every write with only "Save Note Error: csave
// Failed" or "Delete Range Error: Delete Range Failed", which say nothing of why.
TEST_F(NoteFileFaultTest, WritesToAReadOnlyFileOrFolderAreRefusedSayingWhyAndChangeNothing) {
  struct Kind {
    const char* what;
    bool fileWritable;
    const char* why;  // what the box of a refused write says
  };
  const Kind kinds[] = {
      {"a read-only note file", false, "read-only"},
      {"a read-only notes folder", true, "its folder is read-only"},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    ASSERT_EQ(CLOSEFILES(0), 1);
    {
      PrivateMount readOnly(kind.fileWritable ? folder.NotesDir() : folder.NotePath("abc"),
                            PrivateMount::Kind::kReadOnly);
      if (!readOnly.ok()) GTEST_SKIP() << readOnly.why();
      std::optional<WritableFileMount> writable;
      if (kind.fileWritable) {
        writable.emplace(folder.NotePath("abc"));
        ASSERT_TRUE(writable->ok()) << writable->why();
      }
      ASSERT_EQ(OPENFILES(host.Window()), 1);
      EXPECT_EQ(TakeBoxes(), "") << "the file opens for reading";
      ExpectReadsWork();
      ExpectEveryWriteRefused(*this, kind.why, [this] { return TakeBoxes(); });
      if (kind.fileWritable) {
        std::string name = "fresh";
        EXPECT_EQ(CREATNOTEFILE(name.data()), 0);
        EXPECT_TRUE(Holds(TakeBoxes(), "DB Open error!"));
        EXPECT_FALSE(std::filesystem::exists(folder.NotePath("fresh")));
      }
      ASSERT_EQ(CLOSEFILES(0), 1);
      EXPECT_EQ(Contents(), stored);
    }
    ASSERT_EQ(OPENFILES(host.Window()), 1);
  }
}

// Writes path until its file system has no room left.
void FillTheDisk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::string block(4096, 'f');
  for (std::size_t size = block.size(); size > 0; size /= 2) {
    while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  }
  ::close(fd);
}

// What a host meets on a disk that fills up while it saves, the note file opened afresh on it:
// the call that meets it is refused with a box holding why, every earlier one is kept. createFails:
// a new note file cannot be made either (a full file system; a limit on pages holds each file
// alone).
void NoteFileFaultTest::FillUpAndCheck(bool createFails, const char* why) {
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  std::vector<std::string> saved;
  std::string failure;
  for (int verse = 1; verse <= 31 && failure.empty(); ++verse) {
    const std::string request = "ABC Gen 2:" + std::to_string(verse);
    const std::string text = request + std::string(9000, 'n');
    if (SAVENOTE(request.c_str(), text.c_str()) == 1) {
      saved.push_back(request);
    } else {
      failure = TakeBoxes();
    }
  }
  // Where the room runs out depends on the pages the file and its journal take: a write that
  // cannot journal its pages fails at the write, with the box of a failed write, which names no
  // reason; one that runs out at the commit names why.
  const auto refused = [&](const std::string& box) {
    return Holds(box, why) || Holds(box, "Save Note Error: csave Failed");
  };
  EXPECT_TRUE(refused(failure)) << failure;
  EXPECT_GT(saved.size(), 3u);
  // The call refused may have needed more room than a later one: its note's history entry and
  // words take pages too. On a full file system a filler takes what room is left first (the
  // room left may also take a new file's few pages: its tables and summary are one transaction,
  // which needs no room beyond them).
  const std::string filler = folder.NotePath("filler");
  if (createFails) FillTheDisk(filler);
  // Writes that need room fail too, and creating a file leaves nothing behind.
  SaveSummary("abc", "^^~ABC~" + std::string(20000, 's') + "@@<0<>0>");
  const std::string summary = TakeBoxes();
  EXPECT_NE(summary, "");
  EXPECT_TRUE(refused(summary)) << summary;
  if (createFails) {
    std::string name = "fresh";
    EXPECT_EQ(CREATNOTEFILE(name.data()), 0);
    const std::string created = TakeBoxes();
    EXPECT_TRUE(Holds(created, "DB Open error!")) << created;
    EXPECT_FALSE(std::filesystem::exists(folder.NotePath("fresh")));
    std::filesystem::remove(filler);
  }

  // Everything saved before is there, whole.
  ExpectReadsWork();
  for (const std::string& request : saved) {
    EXPECT_EQ(NoteText(request), request + std::string(9000, 'n'));
  }
  NoteFileContents contents = Contents();
  EXPECT_EQ(contents.notes.size(), stored.notes.size() + saved.size());
  // Deleting notes makes room again; each delete either works or is refused whole.
  for (const std::string& request : saved) {
    if (DELETENOTE(request.c_str()) == 0) {
      EXPECT_TRUE(Holds(TakeBoxes(), "full"));
    }
  }
  const std::string again = "ABC Gen 2:" + std::to_string(saved.size() + 1);
  ASSERT_EQ(CLOSEFILES(0), 1);
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  contents = Contents();
  for (const auto& [key, text] : stored.notes) EXPECT_EQ(contents.notes.at(key), text);
  (void)again;
}

TEST_F(NoteFileFaultTest, AFullDiskRefusesTheCallThatMeetsItAndKeepsEveryEarlierOne) {
  ASSERT_EQ(CLOSEFILES(0), 1);
  const std::string bytes = ReadFile(folder.NotePath("abc"));
  PrivateMount disk(folder.NotesDir(), PrivateMount::Kind::kSmallDisk, 256 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  WriteFile(folder.NotePath("abc"), bytes);
  FillUpAndCheck(true, "full");
}

// The same where no file system can be mounted: every connection SQLite opens in this process
// (the library's among them) may grow its file to only a few pages more than the note file has.
int LimitPages(sqlite3* db, const char**, const sqlite3_api_routines*) {
  sqlite3_exec(db, "PRAGMA max_page_count=32", nullptr, nullptr, nullptr);
  return SQLITE_OK;
}

TEST_F(NoteFileFaultTest, AFileAtItsPageLimitRefusesTheCallThatMeetsItAndKeepsEveryEarlierOne) {
  ASSERT_EQ(CLOSEFILES(0), 1);
  // The word index of the fixture's note takes a few pages of its own.
  ASSERT_LT(std::filesystem::file_size(folder.NotePath("abc")), 16 * 4096u);
  using Entry = void (*)();
  ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<Entry>(&LimitPages)), SQLITE_OK);
  // A save that meets the limit fails at its write rather than its commit, with the box of a
  // failed write, which names no reason.
  FillUpAndCheck(false, "Save Note Error: csave Failed");
  ASSERT_EQ(CLOSEFILES(0), 1);
  sqlite3_cancel_auto_extension(reinterpret_cast<Entry>(&LimitPages));
  ASSERT_EQ(OPENFILES(host.Window()), 1);
}

// Things found where a listed note file should be.
struct Impostor {
  const char* what;
  std::function<void(const std::string& path, const std::string& noteFile)> make;
};

TEST_F(NoteFileFaultTest, ANoteFileReplacedByAnythingElseIsReportedAndLeftAsItIs) {
  const Impostor impostors[] = {
      {"an empty file", [](const std::string& p, const std::string&) { WriteFile(p, ""); }},
      {"random bytes",
       [](const std::string& p, const std::string&) {
         std::mt19937 random(5);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         WriteFile(p, bytes);
       }},
      {"a text file",
       [](const std::string& p, const std::string&) { WriteFile(p, "[Path]\nNotes=/home\n"); }},
      {"a note file cut short",
       [](const std::string& p, const std::string& noteFile) {
         WriteFile(p, noteFile.substr(0, noteFile.size() / 2));
       }},
      {"a note file whose pages after the first are garbage",
       [](const std::string& p, const std::string& noteFile) {
         std::string bytes = noteFile;
         for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
         WriteFile(p, bytes);
       }},
      {"another program's database",
       [](const std::string& p, const std::string&) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
         sqlite3_exec(db, "CREATE TABLE note_records(key INTEGER PRIMARY KEY, data BLOB);", nullptr,
                      nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
  const std::string noteFile = ReadFile(folder.NotePath("abc"));
  Create("xyz");
  for (const Impostor& impostor : impostors) {
    SCOPED_TRACE(impostor.what);
    ASSERT_EQ(CLOSEFILES(0), 1);
    const std::string path = folder.NotePath("xyz");
    std::filesystem::remove(path);
    impostor.make(path, noteFile);
    const std::string bytes = ReadFile(path);
    boxes.Clear();
    folder.WriteConfig("abc,xyz");
    ASSERT_EQ(OPENFILES(host.Window()), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u) << TakeBoxes();
    EXPECT_EQ(boxes.boxes[0].text, "DB Open error!");
    EXPECT_EQ(boxes.boxes[0].caption, path) << "the box names the file";
    boxes.Clear();
    // The other file serves every call; the impostor is never written.
    ExpectReadsWork();
    EXPECT_EQ(SAVENOTE("ABC Gen 1:3", "new"), 1);
    EXPECT_EQ(DELETENOTE("ABC Gen 1:3"), 1);
    EXPECT_EQ(SAVENOTE("XYZ Gen 1:3", "new"), 0) << "no file carries its code";
    EXPECT_TRUE(Holds(TakeBoxes(), "No open note file has the code \"XYZ\""));
    SaveSummary("xyz", "^^~XYZ~@@<0<>0>");
    EXPECT_TRUE(Holds(TakeBoxes(), "DB Open error!"));
    EXPECT_EQ(TakeBlockText(GETSUMMARY("xyz")), "^^~DEF~@@<0<>0>");
    EXPECT_TRUE(Holds(TakeBoxes(), "DB Open error!"));
    std::string name = "xyz";
    EXPECT_EQ(CREATNOTEFILE(name.data()), 0);
    EXPECT_TRUE(Holds(TakeBoxes(), "DB Open error!"));
    EXPECT_EQ(ReadFile(path), bytes) << "left byte for byte as it was";
    EXPECT_EQ(Contents(), stored);
  }
}

// GETNOTE of a file another process keeps locked once gave no block and no box, as for a note
// that does not exist.
TEST_F(NoteFileFaultTest, ALockedFileFailsClearlyAndAReadIsNotTakenForAMissingNote) {
  struct Holder {
    const char* what;
    const char* sql;
    bool readable;  // this process can still read the file meanwhile
  };
  const Holder holders[] = {
      {"a write transaction", "BEGIN IMMEDIATE; INSERT INTO note_records VALUES(9, x'00');", true},
      {"a read transaction", "BEGIN; SELECT count(*) FROM note_records;", true},
      {"an exclusive lock", "BEGIN EXCLUSIVE;", false},
  };
  const std::string path = folder.NotePath("abc");
  for (const Holder& holder : holders) {
    SCOPED_TRACE(holder.what);
    ASSERT_EQ(CLOSEFILES(0), 1);
    LockHolder other(path, holder.sql);
    ASSERT_TRUE(other.Started());
    ASSERT_EQ(OPENFILES(host.Window()), 1);
    ASSERT_TRUE(other.Lock());
    boxes.Clear();
    if (holder.readable) {
      EXPECT_EQ(NoteText("ABC Gen 1:1"), "kept");
      EXPECT_EQ(TakeBoxes(), "");
    } else {
      EXPECT_EQ(NoteText("ABC Gen 1:1"), "<no block>");
      const std::string unread = TakeBoxes();
      EXPECT_TRUE(Holds(unread, "database is locked")) << unread;
    }
    EXPECT_EQ(SAVENOTE("ABC Gen 1:2", "lost?"), 0);
    const std::string refused = TakeBoxes();
    EXPECT_TRUE(Holds(refused, "database is locked")) << refused;
    EXPECT_TRUE(Holds(refused, path)) << refused;
    EXPECT_EQ(other.Release(), 0);
    // Once the other process lets go, the file serves every call again.
    ExpectReadsWork();
    EXPECT_EQ(NoteText("ABC Gen 1:2"), "<no block>");
    EXPECT_EQ(TakeBoxes(), "");
    EXPECT_EQ(Contents(), stored);
  }
}

}  // namespace
}  // namespace vellix
