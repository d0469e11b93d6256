// PowerLossVfs: SQLite's default file system, wrapped so that the machine can lose power at a
// chosen sync, and then be "rebooted" with only what had been synced on disk.
#pragma once

namespace vellix {

// How it works: while a PowerLossVfs lives it is SQLite's default VFS. Every call goes on to the
// VFS that was the default before, and the content each file had at its last sync (or when it was
// first opened, for a file that was there already) is kept in memory as what the disk surely
// holds; a file made since and never synced surely holds nothing.
//
// Armed with LoseAtSync(n), the n-th sync from then on does not happen: the power is lost there.
// From then on every write, truncate, sync and delete fails with an I/O error and changes
// nothing, as nothing reaches a disk without power. Reboot() then puts every file back as it was
// at its last sync, and forgets them all, so SQLite (or the library) opening them afterwards
// finds what a machine finds when it starts again: the files as synced, a journal among them when
// one had been synced. In the torn mode the last write not yet synced reaches the disk in part:
// the first half of its first 512-byte sector.
//
// Files are written by the test's own process only, one thread. One at a time per process.
class PowerLossVfs {
 public:
  enum class Mode { kDropUnsynced, kTearLastSector };

  PowerLossVfs();   // registers itself as the default VFS
  ~PowerLossVfs();  // makes the previous default VFS the default again
  PowerLossVfs(const PowerLossVfs&) = delete;
  PowerLossVfs& operator=(const PowerLossVfs&) = delete;

  bool ok() const;

  // Counts syncs from now; the n-th one (n >= 1) loses the power, n = 0 none.
  void LoseAtSync(int n, Mode mode);
  // The syncs that happened since the last LoseAtSync (the one that lost the power not counted).
  int Syncs() const;
  bool PowerLost() const;
  // Every file as it was synced last; every file made and not synced removed. Disarms.
  void Reboot();
};

}  // namespace vellix
