// Whole-file reading and atomic whole-file replacement, for the small text files the stand-ins
// keep (profile files) and vellix writes (its configuration).
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "common/status.h"

namespace vellix {

// Reads the regular file at path into text. On failure text is empty and the Status carries the
// errno: ENOENT (or ENOTDIR) when nothing is there; EISDIR, EINVAL (neither file nor folder, such
// as a pipe, which is never opened for reading), EACCES and the like when something is there but
// cannot be read.
Status ReadWholeFile(const std::string& path, std::string& text);

// The folder that holds path: "." for a bare name, "/" for a name at the root.
std::string FolderOf(const std::string& path);

// The path that a write replaces: the target of a symbolic link, the path itself otherwise (also
// for a link that points nowhere yet, which the write then replaces by the file).
std::string ReplacedPath(const std::string& path);

// Replaces the file at path, or creates it, so that it holds exactly contents.
//
// How it works: the contents go into a new file beside the target, which is synced to disk and then
// renamed over the target, and the folder is synced so the rename survives too. A crash leaves
// either the old file or the new one, never a mix. On any failure the new file is removed, the
// target is not touched, and the Status says what failed with its errno. A target that exists
// keeps its permission bits (and, where the caller may set them, its owner and group); a new one
// gets newFileMode less the umask (0600 keeps a user's own configuration private to them). A
// symbolic link is followed, so the link stays and its target is replaced. A target that exists but
// that the caller may not write (its permission bits, a read-only file system) is refused with that
// errno and left alone, although the folder would allow the rename.
Status ReplaceFileAtomically(const std::string& path, std::string_view contents,
                             mode_t newFileMode = 0666);

}  // namespace vellix
