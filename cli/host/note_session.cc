#include "host/note_session.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "config/vellix_home.h"
#include "host/file_lock.h"
#include "host/note_sets.h"
#include "host/note_snapshots.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

// Puts every one of relisted that names lacks back into names, right after the name that stood
// before it in earlier and is still listed (first when there is none).
void RelistNames(const std::vector<std::string>& relisted, const std::vector<std::string>& earlier,
                 std::vector<std::string>& names) {
  for (const std::string& name : relisted) {
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    auto place = names.begin();
    for (const std::string& before : earlier) {
      if (before == name) break;
      const auto listed = std::find(names.begin(), names.end(), before);
      if (listed != names.end()) place = listed + 1;
    }
    names.insert(place, name);
  }
}

bool Exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// Whether the library takes path as its configuration's: INITDATABASE refuses a longer one, and
// every call after it would then fail. Checked before anything is read or made.
bool FitsTheLibrary(const std::string& path, std::string* problem) {
  if (path.size() <= VX_CONFIG_PATH_MAX) return true;
  *problem = "the path of the configuration " + QuotedText(path) + " is " +
             std::to_string(path.size()) + " characters long, longer than the " +
             std::to_string(VX_CONFIG_PATH_MAX) +
             " the library takes; give --config a shorter path to it, such as a symbolic link";
  return false;
}

// The configuration to use; on the first run with the default home, made first (*firstRun).
std::optional<std::string> ConfigurationPath(const GlobalOptions& global, bool* firstRun,
                                             std::string* problem) {
  *firstRun = false;
  if (!global.configFile.empty()) {
    if (!FitsTheLibrary(global.configFile, problem)) return std::nullopt;
    return global.configFile;
  }
  const std::optional<VellixHome> home = DefaultHome(ProcessEnvironment, problem);
  if (!home || !FitsTheLibrary(home->configFile, problem)) return std::nullopt;
  if (!Exists(home->configFile)) {
    if (!MakeDefaultHome(*home, problem)) return std::nullopt;
    *firstRun = true;
  }
  return home->configFile;
}

}  // namespace

std::unique_ptr<NoteSession> NoteSession::Open(const char* command, const GlobalOptions& global,
                                               const CommandStreams& streams, ExitStatus* status) {
  *status = ExitStatus::kFailure;
  auto complain = [&](const std::string& problem) {
    streams.err << "vellix " << command << ": " << problem << '\n';
    return nullptr;
  };
  bool firstRun = false;
  std::string problem;
  const std::optional<std::string> configPath = ConfigurationPath(global, &firstRun, &problem);
  if (!configPath) return complain(problem);

  std::unique_ptr<NoteSession> session(new NoteSession(command, *configPath, streams));
  if (!session->ReloadConfiguration(&problem)) return complain(problem);
  if (session->configuration_.notesFolder.empty()) {
    return complain("the configuration " + QuotedText(*configPath) +
                    " names no notes folder; give it the lines [" +
                    std::string(kNotesFolderEntry.section) + "] and " +
                    std::string(kNotesFolderEntry.key) + "=FOLDER");
  }

  if (!session->CheckNotesFolder(&problem) || !session->TrimListedNames(&problem)) {
    return complain(problem);
  }
  for (const std::string& name : session->configuration_.noteSets) {
    if (!name.empty() && !Exists(session->NoteSetPath(name))) session->missingSets_.push_back(name);
  }
  const std::vector<std::string> listedBefore = session->configuration_.noteSets;

  // From here on the library's boxes are the session's: each becomes a line on standard error.
  VxSetMessageBoxHandler(&NoteSession::ShowBox, session.get());
  session->host_ = std::make_unique<NoteHost>();
  session->open_ = true;
  if (session->host_->window() == 0) return complain("the library has no window left for vellix");
  INITDATABASE(configPath->c_str(), session->host_->window());
  if (!session->ReloadConfiguration(&problem)) return complain(problem);

  if (firstRun) {
    const NewNoteSet made = MakeNoteSet(kFirstNoteSet, std::nullopt);
    const std::optional<std::string> code =
        made.result == VX_SET_NOT_MADE ? std::nullopt : std::optional<std::string>(made.code);
    if (!code || !session->ReloadConfiguration(&problem)) {
      return complain(problem.empty() ? "the first note set could not be made" : problem);
    }
    streams.err << "vellix: first run: made the configuration " << QuotedText(*configPath)
                << ", the notes folder " << QuotedText(session->configuration_.notesFolder)
                << " and your note set " << kFirstNoteSet << "; its code is "
                << PrintableText(*code) << " (vellix add " << PrintableText(*code)
                << " 'Gen 1:1' 'a note')\n";
  }
  OPENFILES(session->host_->window());
  // INITDATABASE drops the names of vanished files from the list (and OPENFILES, which reads the
  // list again, would make an empty file for a name still listed); vellix lists them again after
  // both, so a set whose file is back (a folder mounted again, a file restored) is found again.
  // They go back where they stood, into the list as it stands now (another process may have
  // changed it meanwhile), never by writing back the list read before.
  if (!session->missingSets_.empty() && (!UpdateNoteSetList(
                                             *configPath,
                                             [&](std::vector<std::string>& names) {
                                               RelistNames(session->missingSets_, listedBefore,
                                                           names);
                                             },
                                             &problem) ||
                                         !session->ReloadConfiguration(&problem))) {
    return complain(problem);
  }
  for (const std::string& name : session->missingSets_) {
    streams.err << "vellix " << command << ": the note set " << QuotedText(name)
                << " is missing: its file " << QuotedText(session->NoteSetPath(name))
                << " is not there; it stays listed (vellix close " << PrintableText(name)
                << " unlists it)\n";
  }
  *status = ExitStatus::kSuccess;
  return session;
}

NoteSession::~NoteSession() { Close(); }

ExitStatus NoteSession::Close() {
  if (open_) {
    open_ = false;
    CLOSEFILES(0);
    leftOut_ = LockedSetLeftOut();
    host_.reset();
    VxSetMessageBoxHandler(nullptr, nullptr);
  }
  return boxes_ > boxesForgotten_ || leftOut_ ? ExitStatus::kFailure : ExitStatus::kSuccess;
}

void NoteSession::BeforeChange() const {
  const std::string today = SnapshotStamp(SnapshotClock()).substr(0, 10);
  if (snapshotDay_ == today) return;
  snapshotDay_ = today;
  const std::size_t boxes = boxes_;
  const std::optional<std::string> problem = TakeDailySnapshot(*this);
  // The library's boxes of the snapshot are warnings too.
  boxesForgotten_ += boxes_ - boxes;
  if (problem) streams_.err << "vellix " << command_ << ": warning: " << *problem << '\n';
}

void NoteSession::ForgetBoxesShown() {
  boxesForgotten_ = boxes_;
  if (host_) leftOutForgotten_ = host_->ShutFileUses();
}

bool NoteSession::LockedSetLeftOut() const {
  return host_ ? host_->ShutFileUses() > leftOutForgotten_ : leftOut_;
}

bool NoteSession::IsLocked(std::string_view name) const {
  return std::find(lockedSets_.begin(), lockedSets_.end(), name) != lockedSets_.end();
}

bool NoteSession::Reopen(std::string* problem) {
  // Each file is tried again as it is opened: one that another program let go of meanwhile is
  // read again.
  lockedSets_.clear();
  CLOSEFILES(0);
  INITDATABASE(configPath_.c_str(), host_->window());
  OPENFILES(host_->window());
  return ReloadConfiguration(problem);
}

bool NoteSession::ReloadConfiguration(std::string* problem) {
  const std::optional<std::string> text = ReadConfigurationText(configPath_, problem);
  if (!text) return false;
  configuration_ = ReadNoteSetConfiguration(*text);
  return true;
}

std::vector<NoteSetSummary> NoteSession::NoteSets() const {
  std::vector<std::string> present;
  for (const std::string& name : configuration_.noteSets) {
    if (std::find(missingSets_.begin(), missingSets_.end(), name) == missingSets_.end()) {
      present.push_back(name);
    }
  }
  const LockedSetTest locked = [this](const std::string& name) { return IsLocked(name); };
  // The codes OPENFILES read are the library's (VxNoteSets reads no note file): reading each
  // summary again with GETSUMMARY would open every file a second time, which cost a search a
  // third of its work. A set the library does not hold open (listed since) is read with
  // GETSUMMARY, which would also make the file of a missing set and wait for the lock of a locked
  // one: those are left out or come back locked.
  const std::optional<std::vector<LibraryNoteSet>> open = ListNoteSets(0);
  if (!open) return ReadNoteSetSummaries(present, locked);
  std::vector<NoteSetSummary> sets;
  for (const std::string& name : present) {
    const auto held = std::find_if(open->begin(), open->end(), [&name](const LibraryNoteSet& set) {
      return set.state == VX_SET_OPEN && set.name == name;
    });
    if (held == open->end() || locked(name)) {
      std::vector<NoteSetSummary> read = ReadNoteSetSummaries({name}, locked);
      sets.push_back(std::move(read.front()));
      continue;
    }
    NoteSetSummary set{name, std::nullopt, false};
    if (!held->code.empty()) set.code = held->code;
    set.reachable = set.code && set.code->size() == kCodeLength &&
                    (held->flags & (VX_SET_CODE_TAKEN | VX_SET_NO_CODE)) == 0;
    sets.push_back(std::move(set));
  }
  // A set read with GETSUMMARY is reachable only when no set before it has its code.
  std::vector<std::string> codesSeen;
  for (NoteSetSummary& set : sets) {
    if (!set.code || set.code->size() != kCodeLength) continue;
    if (std::find(codesSeen.begin(), codesSeen.end(), *set.code) != codesSeen.end()) {
      set.reachable = false;
    }
    codesSeen.push_back(*set.code);
  }
  return sets;
}

bool NoteSession::CheckNotesFolder(std::string* problem) const {
  struct stat status {};
  if (::stat(configuration_.notesFolder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    return true;
  }
  // INITDATABASE would take every listed set for vanished and empty the list.
  *problem = "the notes folder " + QuotedText(configuration_.notesFolder) +
             " of the configuration " + QuotedText(configPath_) +
             " is not there or is no folder; nothing was changed (mount it, or correct " +
             std::string(kNotesFolderEntry.key) + "= in [" +
             std::string(kNotesFolderEntry.section) + "])";
  return false;
}

bool NoteSession::TrimListedNames(std::string* problem) {
  constexpr std::string_view kBlanks = " \t";
  std::vector<std::pair<std::string, std::string>> renamed;  // as listed, as it now is listed
  for (const std::string& name : configuration_.noteSets) {
    std::string_view kept = name;
    const std::size_t first = kept.find_first_not_of(kBlanks);
    kept = first == std::string_view::npos
               ? std::string_view()
               : kept.substr(first, kept.find_last_not_of(kBlanks) - first + 1);
    // A name with blanks around it whose file is there is the name of that file.
    if (kept != name && !kept.empty() && !Exists(NoteSetPath(name))) {
      renamed.emplace_back(name, kept);
      streams_.err << "vellix: " << std::string(kNotesToViewEntry.key) << " listed "
                   << QuotedText(name) << "; it now lists " << QuotedText(kept) << '\n';
    }
  }
  if (renamed.empty()) return true;
  return UpdateNoteSetList(
             configPath_,
             [&renamed](std::vector<std::string>& names) {
               for (std::string& name : names) {
                 for (const auto& [listed, trimmed] : renamed) {
                   if (name == listed) name = trimmed;
                 }
               }
             },
             problem) &&
         ReloadConfiguration(problem);
}

std::string NoteSession::NoteSetPath(std::string_view name) const {
  return configuration_.notesFolder + "/" + std::string(name);
}

void NoteSession::LeaveOutLockedFile(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  for (const std::string& listed : configuration_.noteSets) {
    if (NoteSetPath(listed) == path) name = listed;
  }
  if (!IsLocked(name)) lockedSets_.push_back(name);
  if (std::find(lockedSaid_.begin(), lockedSaid_.end(), name) != lockedSaid_.end()) return;
  lockedSaid_.push_back(name);
  // The whole path, which QuotedText would cut.
  streams_.err << "vellix " << command_ << ": the note set " << QuotedText(name)
               << " is locked by another program, which holds its file \"" << PrintableText(path)
               << "\"; it is left out of this command (run it again once that program is done "
                  "with the file)\n";
}

int NoteSession::ShowBox(void* user, VxWindow, const char* text, const char* caption, unsigned) {
  auto* session = static_cast<NoteSession*>(user);
  if (session->host_ && text != nullptr && text == NoteHost::kOpenFailedText) {
    // Another program writing the file, or keeping every other out: every later use would wait
    // out the busy timeout again, so the file is shut for the rest of the session.
    const std::string path = caption == nullptr ? "" : caption;
    if (LockedByAnotherProgram(path)) {
      session->host_->OpenFailed(NoteHost::AfterFailedOpen::kShut);
      session->LeaveOutLockedFile(path);
      return IDOK;
    }
    session->host_->OpenFailed(NoteHost::AfterFailedOpen::kRetry);
  }
  ++session->boxes_;
  session->lastBox_ = text == nullptr ? "" : text;
  session->streams_.err << PrintableText(caption == nullptr ? "" : caption) << ": "
                        << PrintableText(text == nullptr ? "" : text) << '\n';
  return IDOK;
}

ExitStatus RunWithNotes(const char* command, const GlobalOptions& global,
                        const CommandStreams& streams, const NoteCommandBody& body) {
  ExitStatus status = ExitStatus::kFailure;
  std::unique_ptr<NoteSession> session = NoteSession::Open(command, global, streams, &status);
  if (!session) return status;
  status = body(*session);
  return Worse(status, session->Close());
}

CLI::App* AddNoteSessionCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global,
                                const char* name, const std::string& description,
                                NoteCommandRunner run) {
  CLI::App* command = app.add_subcommand(name, description);
  command->callback([run = std::move(run), name, &choice, &global] {
    choice.Choose([run, name, &global](const CommandStreams& streams) {
      return RunWithNotes(name, global, streams,
                          [&](NoteSession& session) { return run(session, streams); });
    });
  });
  return command;
}

}  // namespace vellix::cli
