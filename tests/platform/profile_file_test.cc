// Profile files on disk: reads into a caller's buffer, writes that keep the rest of the file and
// replace it atomically, and the files a write must refuse.
#include "platform/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/private_mount.h"
#include "support/scratch_folder.h"

namespace vellix {
namespace {

using namespace std::string_literals;

// Checks reads and writes of single profile values against real files, so that the bytes on disk
// and the names left in the folder can be compared after the call. The table tests give each row a
// new scratch folder, lay down its starting text, make one call and compare. The others prepare
// what a text cannot express, such as modes, links, pipes and mounts. Reads are judged by the
// returned count and the buffer, writes by the errno in the status, the file's text and what lies
// beside it. The marker below must differ from every real starting text, the empty one included,
// because an empty file is a case of its own.
const std::string kMissing = "\x01 no file";  // a file text that stands for "no file at all"

// The size is the room the read is told of, not the length of the real buffer. The expected text
// stands without its closing zero, and its length is also the count the read must return.
struct ReadCase {
  const char* what;
  std::string fileText;  // kMissing: there is no file
  std::string section, key, defaultValue;
  std::size_t size;
  std::string expected;
};

TEST(ProfileFileTest, ReadCopiesAtMostSizeMinusOneAndReturnsTheCount) {
  // A count of size - 1 does not tell a value that just fits from one that was cut: "abcdef"
  // returns 6 with a size of 7, and with a size of 6 it returns 5 and leaves "abcde". Defaults are
  // cut by the same rule, so "abcdef" in 4 bytes becomes "abc".
  const ReadCase cases[] = {
      {"value", "[Path]\nNotes=/n\n", "Path", "Notes", "d", 128, "/n"},
      {"names ignore case", "[PATH]\nnotes=/n\n", "path", "NOTES", "d", 128, "/n"},
      {"CRLF file", "[Path]\r\nNotes=/n\r\n", "Path", "Notes", "d", 128, "/n"},
      {"value that just fits", "[S]\nk=abcdef\n", "S", "k", "", 7, "abcdef"},
      {"full buffer", "[S]\nk=abcdef\n", "S", "k", "", 6, "abcde"},
      {"much too small", "[S]\nk=abcdef\n", "S", "k", "", 2, "a"},
      {"room for the zero only", "[S]\nk=abcdef\n", "S", "k", "", 1, ""},
      {"missing file", kMissing, "S", "k", "dflt", 128, "dflt"},
      {"empty file", "", "S", "k", "dflt", 128, "dflt"},
      {"missing section", "[T]\nk=v\n", "S", "k", "dflt", 128, "dflt"},
      {"missing key", "[S]\nj=v\n", "S", "k", "dflt", 128, "dflt"},
      {"empty value is no default", "[S]\nk=\n", "S", "k", "dflt", 128, ""},
      {"default as given", kMissing, "S", "k", " a b ", 128, " a b "},
      {"default cut to the buffer", kMissing, "S", "k", "abcdef", 4, "abc"},
      {"empty default", kMissing, "S", "k", "", 128, ""},
  };
  for (const ReadCase& c : cases) {
    ScratchFolder folder;
    const std::string path = folder.Path("vellix.ini");
    if (c.fileText != kMissing) WriteFile(path, c.fileText);
    // Eight bytes more than the read is told of, all filled with '#', so that a write past the
    // given size lands in memory the test owns and can be seen there.
    std::vector<char> buffer(c.size + 8, '#');
    const std::size_t count =
        ReadProfileString(path, c.section, c.key, c.defaultValue, buffer.data(), c.size);
    EXPECT_EQ(count, c.expected.size()) << c.what;
    // Building the string from the bare pointer stops at the first zero, so this also checks that
    // the read closed the text, even when it was cut.
    EXPECT_EQ(std::string(buffer.data()), c.expected) << c.what;
    EXPECT_EQ(buffer[c.size], '#') << c.what << ": wrote past the buffer";
  }
}

// A default-constructed string_view has a null data pointer and length 0. The read must still
// store the closing zero and return 0 for it, as it does for a value that is present but empty.
TEST(ProfileFileTest, AnEmptyValueOrDefaultWithoutStorageReadsAsEmpty) {
  ScratchFolder folder;
  const std::string path = folder.Path("vellix.ini");
  // The second value is all blanks, which are trimmed away, so it reads as empty too. Both keys
  // exist, so neither may fall back to the default.
  WriteFile(path, "[S]\nempty=\nblanks= \t \n");
  for (const char* key : {"empty", "blanks"}) {
    char buffer[4] = {'#', '#', '#', '#'};
    // If the default were taken by mistake, this 4-byte buffer would hold "dfl" and the count
    // would be 3 instead of 0.
    EXPECT_EQ(ReadProfileString(path, "S", key, "dflt", buffer, sizeof buffer), 0u) << key;
    EXPECT_EQ(buffer[0], '\0') << key;
  }
  char buffer[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(ReadProfileString(path, "S", "missing", std::string_view(), buffer, sizeof buffer), 0u);
  EXPECT_EQ(buffer[0], '\0');
}

// A null buffer and a size of 0 both leave no room even for the closing zero, so the count is 0
// and no byte is stored. A size of 1 is different: there the zero is written.
TEST(ProfileFileTest, ReadWithoutABufferWritesNothing) {
  ScratchFolder folder;
  const std::string path = folder.Path("vellix.ini");
  WriteFile(path, "[S]\nk=v\n");
  char buffer[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(ReadProfileString(path, "S", "k", "d", nullptr, 4), 0u);
  EXPECT_EQ(ReadProfileString(path, "S", "k", "d", buffer, 0), 0u);
  EXPECT_EQ(buffer[0], '#');
}

TEST(ProfileFileTest, ReadOfWhatIsNoReadableFileGivesTheDefault) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder.Path("folder.ini"));
  // Opening a pipe for reading normally waits for a writer, and none ever comes here. A read that
  // opened it in that way would hang the test instead of giving the default.
  ASSERT_EQ(::mkfifo(folder.Path("pipe.ini").c_str(), 0600), 0);
  // The s suffix keeps the zero byte inside the last path. A system call would see that path end
  // at the zero and look for a file named "a".
  const std::string paths[] = {"", folder.Path("folder.ini"), folder.Path("pipe.ini"),
                               folder.Path("none/vellix.ini"), "a\0b"s};
  for (const std::string& path : paths) {
    char buffer[16];
    EXPECT_EQ(ReadProfileString(path, "S", "k", "dflt", buffer, sizeof buffer), 4u) << path;
    EXPECT_STREQ(buffer, "dflt") << path;
  }
}

TEST(ProfileFileTest, AGrowingBufferReadsALongValueWhole) {
  // The way a caller reads a list of unknown length: grow while the buffer comes back full.
  ScratchFolder folder;
  const std::string path = folder.Path("vellix.ini");
  const std::string value(2500, 'n');
  ASSERT_TRUE(WriteProfileString(path, "Annotation Files", "NotesToView", value).ok());
  std::vector<char> buffer(1001);
  std::size_t count = 0;
  // The value has 2500 characters. Sizes 1001 and 2001 come back full with 1000 and 2000, and size
  // 3001 returns 2500, which is less than 3000 and ends the loop. A value that exactly fills the
  // buffer costs one more round, since a full buffer may also mean a cut value.
  while ((count = ReadProfileString(path, "Annotation Files", "NotesToView", "", buffer.data(),
                                    buffer.size())) == buffer.size() - 1) {
    buffer.resize(buffer.size() + 1000);
  }
  EXPECT_EQ(count, value.size());
  EXPECT_EQ(std::string(buffer.data()), value);
}

// The last member is the whole file after the write, byte for byte, so a change to any other line
// or line end fails the row.
struct WriteCase {
  const char* what;
  std::string before;  // kMissing: there is no file
  std::string section, key, value;
  std::string after;
};

TEST(ProfileFileTest, WriteKeepsEveryOtherLineAndCreatesWhatIsMissing) {
  // In the row that replaces a value, "; x" goes together with "/old", because a semicolon after a
  // value is part of it and starts no comment. The key of the same name under [Other] must keep
  // its 2.
  const WriteCase cases[] = {
      {"creates the file", kMissing, "Path", "Notes", "/n", "[Path]\nNotes=/n\n"},
      {"replaces a value", "; mine\n[Path]\nNotes=/old ; x\nKeep=1\n\n[Other]\nNotes=2\n", "path",
       "NOTES", "/new", "; mine\n[Path]\nNotes=/new\nKeep=1\n\n[Other]\nNotes=2\n"},
      {"adds a key", "[Path]\nKeep=1\n[Other]\n", "Path", "Notes", "/n",
       "[Path]\nKeep=1\nNotes=/n\n[Other]\n"},
      {"adds a section", "[Other]\nk=1\n", "Path", "Notes", "/n",
       "[Other]\nk=1\n\n[Path]\nNotes=/n\n"},
      {"keeps CRLF", "[Path]\r\nNotes=/old\r\n", "Path", "Notes", "/new",
       "[Path]\r\nNotes=/new\r\n"},
      {"adds in CRLF", "[A]\r\nk=1\r\n", "Path", "Notes", "/n",
       "[A]\r\nk=1\r\n\r\n[Path]\r\nNotes=/n\r\n"},
      {"keeps bytes that are not text", "[A]\nk=\xff\0\x01\n"s, "A", "j", "v",
       "[A]\nk=\xff\0\x01\nj=v\n"s},
  };
  for (const WriteCase& c : cases) {
    ScratchFolder folder;
    const std::string path = folder.Path("vellix.ini");
    if (c.before != kMissing) WriteFile(path, c.before);
    const Status status = WriteProfileString(path, c.section, c.key, c.value);
    EXPECT_TRUE(status.ok()) << c.what << ": " << status.message();
    EXPECT_EQ(ReadFile(path), c.after) << c.what;
    // The lock file every writer takes stays; nothing else is left beside the file.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"vellix.ini", "vellix.ini.lock"}))
        << c.what << ": left files";
  }
}

TEST(ProfileFileTest, WriteKeepsThePermissionsOfTheFile) {
  ScratchFolder folder;
  const std::string path = folder.Path("vellix.ini");
  WriteFile(path, "[S]\nk=1\n");
  // The write puts a new file in the place of the old one, so the mode has to be carried over on
  // purpose. chmod sets the bits exactly, whatever the umask was when the file was made.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(WriteProfileString(path, "S", "k", "2").ok());
  struct stat status;
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // The mask drops the file type bits from st_mode and keeps the permission, set-id and sticky
  // bits.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(ProfileFileTest, WriteThroughASymbolicLinkReplacesItsTarget) {
  ScratchFolder folder;
  WriteFile(folder.Path("real.ini"), "[S]\nk=1\n");
  // The link's target is relative, so it must be resolved from the folder of the link and not from
  // the working directory. A rename onto the link's own path would turn the link into a plain file
  // and leave real.ini with its old value.
  std::filesystem::create_symlink("real.ini", folder.Path("link.ini"));
  ASSERT_TRUE(WriteProfileString(folder.Path("link.ini"), "S", "k", "2").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link.ini")));
  EXPECT_EQ(ReadFile(folder.Path("real.ini")), "[S]\nk=2\n");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.ini", "real.ini", "real.ini.lock"}))
      << "the lock is taken beside the file the link leads to";
}

TEST(ProfileFileTest, WriteThatChangesNothingLeavesTheFileAlone) {
  ScratchFolder folder;
  const std::string path = folder.Path("vellix.ini");
  WriteFile(path, "[S]\nk=1\n");
  struct stat before, after;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // The key differs from the file's "k" only in case, which is no change either: the file keeps
  // its own spelling.
  ASSERT_TRUE(WriteProfileString(path, "S", "K", "1").ok());
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // A replacement is made while the old file still exists, so it would have another inode number.
  // The same number means that the file was not replaced.
  EXPECT_EQ(before.st_ino, after.st_ino);
}

struct RefusedCase {
  const char* what;
  std::string name;  // the path's last part, in the scratch folder
  std::string section, key, value;
  int error;
};

// No row may leave even a lock file behind, so these refusals must come before the lock file is
// made. In the rows that aim at another path, vellix.ini is a bystander that must keep its text.
TEST(ProfileFileTest, WriteRefusesAndTouchesNothing) {
  const RefusedCase cases[] = {
      {"missing folder", "none/vellix.ini", "S", "k", "v", ENOENT},
      {"a folder", "folder.ini", "S", "k", "v", EISDIR},
      {"a pipe", "pipe.ini", "S", "k", "v", EINVAL},
      {"a value with a line end", "vellix.ini", "S", "k", "v\n[T]", EINVAL},
      {"an empty key", "vellix.ini", "S", "", "v", EINVAL},
  };
  for (const RefusedCase& c : cases) {
    ScratchFolder folder;
    WriteFile(folder.Path("vellix.ini"), "[S]\nk=1\n");
    std::filesystem::create_directory(folder.Path("folder.ini"));
    ASSERT_EQ(::mkfifo(folder.Path("pipe.ini").c_str(), 0600), 0);
    // Taken after the folder and the pipe are made, so the comparison below shows only what the
    // write itself added or removed.
    const std::vector<std::string> names = folder.Names();
    const Status status = WriteProfileString(folder.Path(c.name), c.section, c.key, c.value);
    EXPECT_EQ(status.cause(), c.error) << c.what << ": " << status.message();
    EXPECT_FALSE(status.message().empty()) << c.what;
    EXPECT_EQ(ReadFile(folder.Path("vellix.ini")), "[S]\nk=1\n") << c.what;
    EXPECT_EQ(folder.Names(), names) << c.what;
  }
}

TEST(ProfileFileTest, WriteRefusesAPathWithoutAFile) {
  EXPECT_EQ(WriteProfileString("", "S", "k", "v").cause(), EINVAL);
  // Passed on as a C string, this path would be cut to "a", and the write would go to a file the
  // caller did not name.
  EXPECT_EQ(WriteProfileString("a\0b"s, "S", "k", "v").cause(), EINVAL);
}

TEST(ProfileFileTest, WriteRefusesAReadOnlyFile) {
  // The rename would be allowed by the folder, which anyone may write here; the file's own bits
  // say no. Root may write any file, so the write runs as an unprivileged user when the test is
  // root.
  ScratchFolder folder;
  // With the folder open to everyone, the unprivileged user can make the lock file and a new file
  // in it. Otherwise the folder could cause the EACCES, and the test would say nothing about the
  // file's own bits.
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  const std::string path = folder.Path("vellix.ini");
  WriteFile(path, "[S]\nk=1\n");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  constexpr int kCannotDropPrivileges = 255;  // no errno has this value
  int error = 0;
  if (::geteuid() != 0) {
    error = WriteProfileString(path, "S", "k", "2").cause();
  } else {
    // Privileges given up with setuid cannot be taken back, so a child gives them up and the test
    // process stays root. The child reports the errno as its exit status, which holds 8 bits, and
    // leaves through _exit so that no destructors or exit handlers of the test run twice.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const uid_t nobody = 65534;
      // The group has to change first: once the user is no longer root, setgid to another group is
      // not permitted.
      if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(kCannotDropPrivileges);
      ::_exit(WriteProfileString(path, "S", "k", "2").cause() & 0xff);
    }
    int childStatus = 0;
    ASSERT_EQ(::waitpid(child, &childStatus, 0), child);
    ASSERT_TRUE(WIFEXITED(childStatus));
    error = WEXITSTATUS(childStatus);
    if (error == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as an unprivileged user";
  }
  EXPECT_EQ(error, EACCES);
  EXPECT_EQ(ReadFile(path), "[S]\nk=1\n");
  // Unlike the refusals in the table above, this one leaves a lock file, so it comes after the
  // write has opened its lock.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"vellix.ini", "vellix.ini.lock"}));
}

TEST(ProfileFileTest, WriteOnAReadOnlyMountFailsAndReadsStillWork) {
  ScratchFolder folder;
  const std::string path = folder.Path("vellix.ini");
  WriteFile(path, "[Path]\nNotes=/n\n");
  // The file has to be written before this mount, since nothing can be created in the folder
  // afterwards.
  const PrivateMount readOnly(folder.Path(), PrivateMount::Kind::kReadOnly);
  if (!readOnly.ok()) GTEST_SKIP() << "no read-only mount: " << readOnly.why();
  const Status changed = WriteProfileString(path, "Path", "Notes", "/other");
  EXPECT_EQ(changed.cause(), EROFS) << changed.message();
  // For a file that does not exist yet the cause must still be the read-only mount, not ENOENT.
  const Status created = WriteProfileString(folder.Path("new.ini"), "Path", "Notes", "/n");
  EXPECT_EQ(created.cause(), EROFS) << created.message();
  char buffer[16];
  EXPECT_EQ(ReadProfileString(path, "Path", "Notes", "", buffer, sizeof buffer), 2u);
  EXPECT_STREQ(buffer, "/n");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"vellix.ini"});
}

TEST(ProfileFileTest, WriteOnAFullDiskLeavesTheOldFile) {
  ScratchFolder folder;
  const std::string disk = folder.Path("disk");
  std::filesystem::create_directory(disk);
  // The disk holds 64 KiB and the long value below takes 256 KiB, so it cannot fit however much
  // the file system needs for itself. The first, short write fits and provides the old file that
  // must survive.
  const PrivateMount smallDisk(disk, PrivateMount::Kind::kSmallDisk, 64 * 1024);
  if (!smallDisk.ok()) GTEST_SKIP() << "no small file system: " << smallDisk.why();
  const std::string path = disk + "/vellix.ini";
  ASSERT_TRUE(WriteProfileString(path, "Path", "Notes", "/n").ok());
  const Status status = WriteProfileString(path, "Path", "Notes", std::string(256 * 1024, 'x'));
  EXPECT_EQ(status.cause(), ENOSPC) << status.message();
  EXPECT_EQ(ReadFile(path), "[Path]\nNotes=/n\n");
  std::vector<std::string> names;
  // The scratch folder's own list would show the disk as one name, so the mounted folder is read
  // directly. The iterator gives names in no set order, hence the sort before comparing. The
  // half-written new file must be gone from them.
  for (const auto& entry : std::filesystem::directory_iterator(disk)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"vellix.ini", "vellix.ini.lock"}));
}

}  // namespace
}  // namespace vellix
