#include "host/note_session.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cerrno>

#include "config/vellix_home.h"
#include "host/note_sets.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"

namespace vellix::cli {
namespace {

bool Exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// The configuration to use; on the first run with the default home, made first (*firstRun).
std::optional<std::string> ConfigurationPath(const GlobalOptions& global, bool* firstRun,
                                             std::string* problem) {
  *firstRun = false;
  if (!global.configFile.empty()) return global.configFile;
  const std::optional<VellixHome> home = DefaultHome(ProcessEnvironment, problem);
  if (!home) return std::nullopt;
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

  std::unique_ptr<NoteSession> session(new NoteSession(*configPath, streams));
  if (!session->ReloadConfiguration(&problem)) return complain(problem);
  if (session->configuration_.notesFolder.empty()) {
    return complain("the configuration " + QuotedText(*configPath) +
                    " names no notes folder; give it the lines [" +
                    std::string(kNotesFolderEntry.section) + "] and " +
                    std::string(kNotesFolderEntry.key) + "=FOLDER");
  }

  // From here on the library's boxes are the session's: each becomes a line on standard error.
  VxSetMessageBoxHandler(&NoteSession::ShowBox, session.get());
  session->host_ = std::make_unique<NoteHost>();
  session->open_ = true;
  if (session->host_->window() == 0) return complain("the library has no window left for vellix");
  INITDATABASE(configPath->c_str(), session->host_->window());
  if (!session->ReloadConfiguration(&problem)) return complain(problem);

  if (firstRun) {
    const std::optional<std::string> code = CreateNoteFile(kFirstNoteSet);
    if (!code || !AddNoteSetToList(*configPath, kFirstNoteSet, &problem) ||
        !session->ReloadConfiguration(&problem)) {
      return complain(problem.empty() ? "the first note set could not be made" : problem);
    }
    streams.err << "vellix: first run: made the configuration " << QuotedText(*configPath)
                << ", the notes folder " << QuotedText(session->configuration_.notesFolder)
                << " and your note set " << kFirstNoteSet << "; its code is "
                << PrintableText(*code) << " (vellix add " << PrintableText(*code)
                << " 'Gen 1:1' 'a note')\n";
  }
  OPENFILES(session->host_->window());
  *status = ExitStatus::kSuccess;
  return session;
}

NoteSession::~NoteSession() { Close(); }

ExitStatus NoteSession::Close() {
  if (open_) {
    open_ = false;
    CLOSEFILES(0);
    host_.reset();
    VxSetMessageBoxHandler(nullptr, nullptr);
  }
  return BoxShown() ? ExitStatus::kFailure : ExitStatus::kSuccess;
}

bool NoteSession::ReloadConfiguration(std::string* problem) {
  const std::optional<std::string> text = ReadConfigurationText(configPath_, problem);
  if (!text) return false;
  configuration_ = ReadNoteSetConfiguration(*text);
  return true;
}

std::vector<NoteSetSummary> NoteSession::NoteSets() const {
  return ReadNoteSetSummaries(configuration_.noteSets);
}

std::string NoteSession::NoteSetPath(std::string_view name) const {
  return configuration_.notesFolder + "/" + std::string(name);
}

int NoteSession::ShowBox(void* user, VxWindow, const char* text, const char* caption, unsigned) {
  auto* session = static_cast<NoteSession*>(user);
  ++session->boxes_;
  if (session->host_ && text != nullptr && text == NoteHost::kOpenFailedText) {
    session->host_->OpenFailed();
  }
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
