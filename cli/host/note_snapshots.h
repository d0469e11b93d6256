// Snapshots of the note sets as vellix keeps them: folders of whole copies of set files
// (VxSnapshotNoteFile) in the snapshots folder beside the notes, the daily one taken before the
// first change of a day, their retention, and the listing of them.
#ifndef VELLIX_CLI_HOST_NOTE_SNAPSHOTS_H
#define VELLIX_CLI_HOST_NOTE_SNAPSHOTS_H

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellix::cli {

class NoteSession;

// The folder of vellix's snapshots: "snapshots" inside the notes folder.
inline constexpr std::string_view kSnapshotsFolderName = "snapshots";
// What a snapshot folder's name says after its time: taken by vellix backup (nothing), before the
// first change of a day, before a restore-set, before a delete-set.
inline constexpr std::string_view kDailySuffix = "-daily";
inline constexpr std::string_view kBeforeRestoreSuffix = "-before-restore";
inline constexpr std::string_view kBeforeDeleteSuffix = "-before-delete";
// The variable that sets vellix's clock, for tests only: "2026-12-31T19:45:00Z".
inline constexpr const char* kClockVariable = "VELLIX_TEST_NOW";

// Now, in UTC: the time kClockVariable gives, when set and readable, else the system's clock.
std::time_t SnapshotClock();
// "2026-12-31T194500Z", the name of a snapshot folder taken then.
std::string SnapshotStamp(std::time_t when);

// How many automatic snapshots are kept, from the section [Snapshots] of the configuration:
// Daily=7 (the newest of each of that many days) and Weekly=4 (the newest of each of that many
// ISO weeks before them); Daily=0 and Weekly=0 take none.
struct SnapshotRetention {
  int daily = 7;
  int weekly = 4;
};
SnapshotRetention ReadSnapshotRetention(const std::string& configuration);

struct SnapshotSet {
  std::string name;
  std::uintmax_t bytes = 0;
};
struct SnapshotFolder {
  std::string name;  // "2026-12-31T194500Z-daily"
  std::string path;
  std::string kind;  // "backup", "daily", "before restore", "before delete"
  std::vector<SnapshotSet> sets;
  // Of the snapshots of one second, the later ones carry a counter after the time
  // ("2026-12-31T194500Z.2-daily"), whatever their kind: 1 for none.
  int counter = 1;
};
// The snapshot folders in folder, newest first; hidden folders (one being made) are passed over.
std::vector<SnapshotFolder> ListSnapshots(const std::string& folder);

// Snapshots the sets into a new folder of the snapshots folder named by now and suffix, made
// whole or not at all: the copies go into a hidden folder, renamed once every one is there. Its
// path; nullopt with *problem when not one set could be copied (the library said why) or the
// folder could not be made. A set that could not be copied is named in *problem and left out.
std::optional<std::string> TakeSnapshot(const NoteSession& session,
                                        const std::vector<std::string>& sets,
                                        std::string_view suffix, std::string* problem);
// The same into folder, made when missing; each copy is there whole or not at all.
bool TakeSnapshotInto(const std::string& folder, const std::vector<std::string>& sets,
                      std::string* problem);

// The sets of the session that a snapshot takes: the listed ones whose files are there and that
// no other program keeps locked.
std::vector<std::string> SetsToSnapshot(const NoteSession& session);

// The daily snapshot of every set, unless one of today's is there, then the retention: the oldest
// automatic snapshots beyond those to keep are removed. A problem comes back as a warning text;
// the change that asked for it goes ahead.
std::optional<std::string> TakeDailySnapshot(const NoteSession& session);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_NOTE_SNAPSHOTS_H
