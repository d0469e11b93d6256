// NoteSession: one use of the notes database by a command, as a host makes it: the configuration
// read (and on the first run with the default home, made), the library's message boxes turned
// into lines on standard error, the host window, INITDATABASE and OPENFILES at the start,
// CLOSEFILES and the window's end at the close.
#ifndef VELLIX_CLI_HOST_NOTE_SESSION_H
#define VELLIX_CLI_HOST_NOTE_SESSION_H

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "process/command_choice.h"

namespace CLI {
class App;
}
#include "config/vellix_configuration.h"
#include "host/note_host.h"
#include "host/note_sets.h"

namespace vellix::cli {

// The note set made on the first run, and so its code MYN.
inline constexpr std::string_view kFirstNoteSet = "MyNotes";

class NoteSession {
 public:
  // Opens the database of the configuration global names (or of the default home), telling
  // streams.err under the command's name what went wrong; nullptr then, with *status the exit
  // status to give.
  static std::unique_ptr<NoteSession> Open(const char* command, const GlobalOptions& global,
                                           const CommandStreams& streams, ExitStatus* status);
  ~NoteSession();
  NoteSession(const NoteSession&) = delete;
  NoteSession& operator=(const NoteSession&) = delete;

  // CLOSEFILES, then the window's end and the message box handler's. kFailure when the library
  // showed a box in the session or a call went without a locked set (since ForgetBoxesShown),
  // else kSuccess. Called by the destructor if need be.
  ExitStatus Close();

  // The boxes the library showed since the session opened, and the text of the last of them.
  std::size_t BoxCount() const { return boxes_; }
  const std::string& LastBoxText() const { return lastBox_; }
  // The boxes shown and the calls that went without a locked set until now make Close() no
  // failure: for a command that goes on after each, said on standard error as it came, and ends
  // with the status of its own end (vellix serve, stopped by a signal).
  void ForgetBoxesShown();

  // The note sets that another program keeps locked. Each was tried once (the library waited out
  // its busy timeout), named once on standard error under the command's name in place of the
  // library's "DB Open error!", and is left out of every call after it: NoteHost shuts its file.
  // A locked set is no failure of the session by itself: a command that needs only other sets
  // does its work.
  const std::vector<std::string>& LockedSets() const { return lockedSets_; }
  // The set of that name is one of them. A call that names a set by its name (GETSUMMARY,
  // SAVESUMMARYINFO) and meets the lock makes the set locked: it answers as for a file without a
  // summary, and its caller asks this after it.
  bool IsLocked(std::string_view name) const;
  // A call of the library went without a locked set it would have read (one through every open
  // set, say): what the command found lacks that set's notes, so it must claim neither that there
  // is none nor success. Close() is then a failure.
  bool LockedSetLeftOut() const;
  // Runs call, which passes over the locked sets without needing any of them (the command shows
  // them as locked), so that it does not count as a call that went without them.
  template <typename Call>
  auto NeedingNoLockedSet(Call call) {
    const std::size_t uses = host_ ? host_->ShutFileUses() : 0;
    auto result = call();
    if (host_) host_->SetShutFileUses(uses);
    return result;
  }
  const std::string& ConfigPath() const { return configPath_; }
  // The configuration as INITDATABASE left it (with the names of vanished files dropped).
  const NoteSetConfiguration& Configuration() const { return configuration_; }
  // Closes the note files and opens those the configuration lists now, after vellix listed a new
  // set. false with *problem when the configuration cannot be read.
  bool Reopen(std::string* problem);
  // Reads the configuration again, after vellix changed it.
  bool ReloadConfiguration(std::string* problem);
  // The listed sets whose files are there, with their codes, read now (ReadNoteSetSummaries); a
  // locked set with its flag, unread.
  std::vector<NoteSetSummary> NoteSets() const;
  // The listed sets whose files are not there. They stay listed, so they are found again once
  // their files are back.
  const std::vector<std::string>& MissingSets() const { return missingSets_; }
  // The path of a note set's file.
  std::string NoteSetPath(std::string_view name) const;
  const CommandStreams& Streams() const { return streams_; }
  // Called before each change vellix makes: before the first one of a day (by vellix's clock, so
  // also in a vellix serve that runs past midnight), the daily snapshot of every set
  // (host/note_snapshots.h). A snapshot that fails is a warning on standard error and no failure
  // of the session; the change goes ahead.
  void BeforeChange() const;

 private:
  NoteSession(const char* command, std::string configPath, const CommandStreams& streams)
      : command_(command), configPath_(std::move(configPath)), streams_(streams) {}
  bool CheckNotesFolder(std::string* problem) const;
  bool TrimListedNames(std::string* problem);
  // A note file that could not be opened because another program keeps it locked: named once.
  void LeaveOutLockedFile(const std::string& path);
  static int ShowBox(void* user, VxWindow owner, const char* text, const char* caption,
                     unsigned type);

  const char* command_;
  std::string configPath_;
  const CommandStreams& streams_;
  NoteSetConfiguration configuration_;
  std::unique_ptr<NoteHost> host_;
  std::vector<std::string> missingSets_;
  std::vector<std::string> lockedSets_;
  std::vector<std::string> lockedSaid_;  // the locked sets named on standard error so far
  std::size_t boxes_ = 0;
  std::string lastBox_;
  // Mutable: BeforeChange forgets the boxes of its snapshot.
  mutable std::size_t boxesForgotten_ = 0;
  std::size_t leftOutForgotten_ = 0;  // the host's ShutFileUses() at ForgetBoxesShown
  bool leftOut_ = false;              // LockedSetLeftOut() as the session closed
  bool open_ = false;
  mutable std::string snapshotDay_;  // the day whose daily snapshot BeforeChange has seen to
};

using NoteCommandBody = std::function<ExitStatus(NoteSession& session)>;

// Opens a session, runs body on it and closes it. The status is body's, made at least kFailure
// when the library showed a message box.
ExitStatus RunWithNotes(const char* command, const GlobalOptions& global,
                        const CommandStreams& streams, const NoteCommandBody& body);

using NoteCommandRunner =
    std::function<ExitStatus(NoteSession& session, const CommandStreams& streams)>;

// Adds the command name (a literal), whose action runs run on a note session.
CLI::App* AddNoteSessionCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global,
                                const char* name, const std::string& description,
                                NoteCommandRunner run);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_NOTE_SESSION_H
