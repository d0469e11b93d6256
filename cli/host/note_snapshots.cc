// The snapshot folders of vellix: taking them whole, listing them, the daily one and its retention.
#include "host/note_snapshots.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "config/vellix_configuration.h"
#include "host/note_session.h"
#include "platform/profile_text.h"
#include "process/environment.h"
#include "text/quoted_text.h"
#include "text/utc_time.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

constexpr std::size_t kStampLength = 18;  // "2026-12-31T194500Z"

// Reads text as a UTC time: timegm leaves the local time zone out. The whole text must match, so a
// valid time with anything after it gives nullopt.
std::optional<std::time_t> ReadStamp(std::string_view text, const char* format) {
  std::tm parts{};
  const std::string copy(text);
  const char* end = ::strptime(copy.c_str(), format, &parts);
  if (end == nullptr || *end != '\0') return std::nullopt;
  return ::timegm(&parts);
}

// The counter after the time of a snapshot's name: "2026-12-31T194500Z.2-daily" 2, else 1.
int CounterOf(const std::string& name) {
  if (name.size() <= kStampLength || name[kStampLength] != '.') return 1;
  return std::atoi(name.c_str() + kStampLength + 1);
}

std::string SnapshotsFolderOf(const NoteSession& session) {
  return session.Configuration().notesFolder + "/" + std::string(kSnapshotsFolderName);
}

// A count from the Snapshots section, in digits only: a sign or a letter gives nullopt, and
// ReadSnapshotRetention then keeps its default.
std::optional<int> CountOf(const std::string& configuration, const char* key) {
  const std::optional<std::string_view> value = FindProfileValue(configuration, "Snapshots", key);
  if (!value) return std::nullopt;
  int count = 0;
  for (const char c : *value) {
    // The test against 10000 comes before the multiplication, so count stays at 100009 or less and
    // cannot overflow: 12345 is read, 123456 is refused at its last digit.
    if (c < '0' || c > '9' || count > 10000) return std::nullopt;
    count = count * 10 + (c - '0');
  }
  // An empty value would otherwise read as 0, which is a valid count and keeps nothing.
  return value->empty() ? std::nullopt : std::optional<int>(count);
}

// A copy of each set into folder; the names of those that failed.
std::vector<std::string> CopySets(const std::string& folder, const std::vector<std::string>& sets) {
  std::vector<std::string> failed;
  for (const std::string& name : sets) {
    const std::string copy = folder + "/" + name;
    if (VxSnapshotNoteFile(name.c_str(), copy.c_str()) != VX_DONE) failed.push_back(name);
  }
  return failed;
}

std::string FailedText(const std::vector<std::string>& failed) {
  std::string text = "could not copy";
  for (const std::string& name : failed) text += " " + QuotedText(name);
  return text;
}

// The day and the ISO week of a snapshot's stamp ("2026-12-31", "2026-53").
std::string DayOf(const std::string& name) { return name.substr(0, 10); }
std::string WeekOf(const std::string& name) {
  const std::optional<std::time_t> when =
      ReadStamp(name.substr(0, kStampLength), "%Y-%m-%dT%H%M%SZ");
  if (!when) return name;
  // %G is the year the ISO week belongs to, not the calendar year: 2027-01-01 gives 2026-53 just
  // as 2026-12-31 does, so a week across New Year stays one week.
  return UtcTimeText(*when, "%G-%V");
}

// Removes the automatic snapshots beyond those retention keeps: the newest of each of the newest
// `daily` days, then the newest of each of `weekly` weeks before those.
void ApplyRetention(const std::string& folder, const SnapshotRetention& retention) {
  // With daily 2 and weekly 1, and one snapshot each on 31, 30, 29, 27 and 20 December 2026: the
  // 31st and 30th fill the days, the 29th goes since its week 2026-53 is covered, the 27th is kept
  // for 2026-52, and the 20th goes. This rests on ListSnapshots giving the newest first.
  std::set<std::string> days, weeks;
  int weekly = 0;
  for (const SnapshotFolder& snapshot : ListSnapshots(folder)) {
    // Backups and the snapshots before a restore or a delete are left alone by retention.
    if (snapshot.kind != "daily") continue;
    const std::string day = DayOf(snapshot.name), week = WeekOf(snapshot.name);
    bool keep = false;
    if (days.contains(day)) {
      keep = false;  // an older one of a day kept
    } else if (static_cast<int>(days.size()) < retention.daily) {
      days.insert(day);
      // The week of a kept day counts as covered without using up the weekly allowance.
      weeks.insert(week);
      keep = true;
    } else if (!weeks.contains(week) && weekly < retention.weekly) {
      weeks.insert(week);
      ++weekly;
      keep = true;
    }
    if (!keep) {
      std::error_code error;
      std::filesystem::remove_all(snapshot.path, error);
    }
  }
}

}  // namespace

// A readable time in the variable replaces the system's clock, for stamps and for the day of the
// daily snapshot alike. Its format has colons, unlike the stamp in a folder's name; an unreadable
// value is passed over.
std::time_t SnapshotClock() {
  if (const std::optional<std::string> set = ProcessEnvironment(kClockVariable)) {
    if (const std::optional<std::time_t> when = ReadStamp(*set, "%Y-%m-%dT%H:%M:%SZ")) return *when;
  }
  return std::time(nullptr);
}

std::string SnapshotStamp(std::time_t when) { return UtcTimeText(when, "%Y-%m-%dT%H%M%SZ"); }

SnapshotRetention ReadSnapshotRetention(const std::string& configuration) {
  SnapshotRetention retention;
  retention.daily = CountOf(configuration, "Daily").value_or(retention.daily);
  retention.weekly = CountOf(configuration, "Weekly").value_or(retention.weekly);
  return retention;
}

// The snapshots in folder, newest first. A folder that does not exist gives an empty list, as the
// iterator then starts at its end.
std::vector<SnapshotFolder> ListSnapshots(const std::string& folder) {
  std::vector<SnapshotFolder> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The leading dot hides the partial folders of TakeSnapshot; other names must begin with a
    // readable stamp.
    if (name.starts_with(".") || !entry.is_directory(error) || name.size() < kStampLength ||
        !ReadStamp(name.substr(0, kStampLength), "%Y-%m-%dT%H%M%SZ")) {
      continue;
    }
    SnapshotFolder snapshot{name, entry.path().string(), "backup", {}, CounterOf(name)};
    if (name.find(kDailySuffix) != std::string::npos) snapshot.kind = "daily";
    if (name.find(kBeforeRestoreSuffix) != std::string::npos) snapshot.kind = "before restore";
    if (name.find(kBeforeDeleteSuffix) != std::string::npos) snapshot.kind = "before delete";
    for (const auto& file : std::filesystem::directory_iterator(entry.path(), error)) {
      const std::string set = file.path().filename().string();
      if (set.starts_with(".") || !file.is_regular_file(error)) continue;
      snapshot.sets.push_back({set, file.file_size(error)});
    }
    std::sort(snapshot.sets.begin(), snapshot.sets.end(),
              [](const SnapshotSet& a, const SnapshotSet& b) { return a.name < b.name; });
    found.push_back(std::move(snapshot));
  }
  // Stamps of one fixed width sort by time as text. The counter is compared as a number, so .10
  // counts as newer than .2.
  std::sort(found.begin(), found.end(), [](const SnapshotFolder& a, const SnapshotFolder& b) {
    const int stamps = a.name.compare(0, kStampLength, b.name, 0, kStampLength);
    return stamps != 0 ? stamps > 0 : a.counter > b.counter;
  });
  return found;
}

std::vector<std::string> SetsToSnapshot(const NoteSession& session) {
  std::vector<std::string> sets;
  const std::vector<std::string>& missing = session.MissingSets();
  for (const std::string& name : session.Configuration().noteSets) {
    if (std::find(missing.begin(), missing.end(), name) != missing.end()) continue;
    if (session.IsLocked(name)) continue;
    if (std::find(sets.begin(), sets.end(), name) == sets.end()) sets.push_back(name);
  }
  return sets;
}

// Copies into a folder the caller names, which may exist already. Unlike TakeSnapshot, it leaves
// the folder and the copies made in place when a set fails, and returns false.
bool TakeSnapshotInto(const std::string& folder, const std::vector<std::string>& sets,
                      std::string* problem) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    *problem = "cannot make the folder " + QuotedText(folder) + ": " + error.message();
    return false;
  }
  const std::vector<std::string> failed = CopySets(folder, sets);
  if (!failed.empty()) *problem = FailedText(failed);
  return failed.empty();
}

// Copies the sets into a hidden folder and gives it its listed name only at the end, so that
// ListSnapshots never shows one half made. When some sets fail and others do not, the path is
// returned and *problem is set as well, so a caller must look at both.
std::optional<std::string> TakeSnapshot(const NoteSession& session,
                                        const std::vector<std::string>& sets,
                                        std::string_view suffix, std::string* problem) {
  const std::string folder = SnapshotsFolderOf(session);
  ::mkdir(folder.c_str(), 0700);
  const std::string stamp = SnapshotStamp(SnapshotClock());
  // A folder of its own (mkdtemp: 0700), so that two vellix at once never share one; one left
  // by a snapshot that was stopped is hidden, and never listed.
  std::string partial = folder + "/." + stamp + std::string(suffix) + ".partial-XXXXXX";
  if (::mkdtemp(partial.data()) == nullptr) {
    *problem = "cannot make a folder in " + QuotedText(folder) + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::error_code error;
  const std::vector<std::string> failed = CopySets(partial, sets);
  if (!failed.empty()) *problem = FailedText(failed);
  // Nothing was copied, so nothing is kept. An empty list of sets is no failure here and gives an
  // empty snapshot.
  if (failed.size() == sets.size() && !sets.empty()) {
    std::filesystem::remove_all(partial, error);
    return std::nullopt;
  }
  // Two snapshots in one second, of any kind: the later one gets a counter.
  int counter = 1;
  for (const SnapshotFolder& other : ListSnapshots(folder)) {
    if (other.name.compare(0, kStampLength, stamp) == 0) {
      // One more than the highest counter of that second: beside 2026-12-31T194500Z-daily, which
      // counts as 1, the next is named with .2.
      counter = std::max(counter, other.counter + 1);
    }
  }
  const std::string path = folder + "/" + stamp +
                           (counter == 1 ? "" : "." + std::to_string(counter)) +
                           std::string(suffix);
  // The rename shows the finished folder in one step. RENAME_NOREPLACE makes it fail when the name
  // has been taken since the listing; the copy is then removed and no path returned.
  if (::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    return path;
  }
  *problem =
      "cannot name the snapshot folder in " + QuotedText(folder) + ": " + std::strerror(errno);
  std::filesystem::remove_all(partial, error);
  return std::nullopt;
}

// Takes the first daily snapshot of a UTC day, then thins out the older ones. nullopt means that
// it went well or that there was nothing to do; a text says what failed.
std::optional<std::string> TakeDailySnapshot(const NoteSession& session) {
  std::string problem;
  const std::optional<std::string> text = ReadConfigurationText(session.ConfigPath(), &problem);
  const SnapshotRetention retention = ReadSnapshotRetention(text.value_or(""));
  // Both counts at 0 turn the daily snapshot off, and the older ones are then left as they are.
  if (retention.daily <= 0 && retention.weekly <= 0) return std::nullopt;
  const std::string folder = SnapshotsFolderOf(session);
  const std::string today = SnapshotStamp(SnapshotClock()).substr(0, 10);
  for (const SnapshotFolder& snapshot : ListSnapshots(folder)) {
    if (snapshot.kind == "daily" && DayOf(snapshot.name) == today) return std::nullopt;
  }
  const std::vector<std::string> sets = SetsToSnapshot(session);
  if (sets.empty()) return std::nullopt;
  const std::optional<std::string> taken = TakeSnapshot(session, sets, kDailySuffix, &problem);
  ApplyRetention(folder, retention);
  // problem can be set beside a path, when only some of the sets were copied.
  if (!taken || !problem.empty()) return "the daily snapshot " + problem;
  return std::nullopt;
}

}  // namespace vellix::cli
