// CreateNoteFile: an exclusive create, then the schema and the first record through SQLite.
#include "indexlib/new_note_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "indexlib/file_format.h"
#include "indexlib/sqlite_connection.h"

namespace vellix {

Status CreateNoteFile(const std::string& path, int busyTimeoutMillis,
                      const FirstNoteRecord* first) {
  // O_EXCL with O_CREAT fails on anything at the path, a symbolic link included, so the create
  // never follows a link or takes over an existing file.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    const int error = errno;
    const std::string why = error == EEXIST ? std::string("something exists at that path")
                                            : std::generic_category().message(error);
    return Status::Error(error, "cannot create " + path + ": " + why);
  }
  struct stat made;
  const bool known = ::fstat(fd, &made) == 0;
  ::close(fd);

  Status status;
  {
    SqliteConnection connection;
    status = connection.Open(path, busyTimeoutMillis);
    if (status.ok()) status = connection.ApplySettings();
    if (status.ok()) status = WriteNoteFileSchema(connection, first);
  }
  if (!status.ok()) {
    // Only the file this call made goes, never one that took its place meanwhile.
    struct stat now;
    if (known && ::stat(path.c_str(), &now) == 0 && now.st_dev == made.st_dev &&
        now.st_ino == made.st_ino) {
      ::unlink(path.c_str());
    }
  }
  return status;
}

}  // namespace vellix
