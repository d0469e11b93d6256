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

#include "app/command_choice.h"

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
  // showed a box at any time in the session, else kSuccess. Called by the destructor if need be.
  ExitStatus Close();

  // The library showed a message box since the session opened.
  bool BoxShown() const { return boxes_ > 0; }
  std::size_t BoxCount() const { return boxes_; }
  const std::string& ConfigPath() const { return configPath_; }
  // The configuration as INITDATABASE left it (with the names of vanished files dropped).
  const NoteSetConfiguration& Configuration() const { return configuration_; }
  // Closes the note files and opens those the configuration lists now, after vellix listed a new
  // set. false with *problem when the configuration cannot be read.
  bool Reopen(std::string* problem);
  // Reads the configuration again, after vellix changed it.
  bool ReloadConfiguration(std::string* problem);
  // The listed sets whose files are there, with their codes, read now (ReadNoteSetSummaries).
  std::vector<NoteSetSummary> NoteSets() const;
  // The listed sets whose files are not there. They stay listed, so they are found again once
  // their files are back.
  const std::vector<std::string>& MissingSets() const { return missingSets_; }
  // The path of a note set's file.
  std::string NoteSetPath(std::string_view name) const;
  const CommandStreams& Streams() const { return streams_; }

 private:
  NoteSession(std::string configPath, const CommandStreams& streams)
      : configPath_(std::move(configPath)), streams_(streams) {}
  bool CheckNotesFolder(std::string* problem) const;
  bool TrimListedNames(std::string* problem);
  static int ShowBox(void* user, VxWindow owner, const char* text, const char* caption,
                     unsigned type);

  std::string configPath_;
  const CommandStreams& streams_;
  NoteSetConfiguration configuration_;
  std::unique_ptr<NoteHost> host_;
  std::vector<std::string> missingSets_;
  std::size_t boxes_ = 0;
  bool open_ = false;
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
