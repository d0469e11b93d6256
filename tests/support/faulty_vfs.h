// FaultyVfs: SQLite's default file system, wrapped so that a chosen write or sync fails.
#pragma once

namespace vellix {

// How it works: while a FaultyVfs lives it is SQLite's default VFS, so every database opened
// without naming a VFS reads and writes through it. It hands every call to the VFS that was the
// default before, and counts the writes and syncs of all files (databases and their journals).
// Once armed with FailNth(fault, n), the n-th such call from then on fails with an I/O error
// instead of reaching the file; the calls before and after it go through. One at a time per
// process; not for use from several threads.
class FaultyVfs {
 public:
  enum class Fault { kWrite, kSync };

  FaultyVfs();   // registers itself as the default VFS
  ~FaultyVfs();  // makes the previous default VFS the default again
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  // False when SQLite refused the registration; nothing is then wrapped.
  bool ok() const;

  // Makes the n-th call of the kind fail, counting from now (n >= 1).
  void FailNth(Fault fault, int n);
  // Lets every call through again.
  void Disarm();
  // True when the armed failure has happened.
  bool Fired() const;
};

}  // namespace vellix
