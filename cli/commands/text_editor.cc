/*
 * Turns a note into a temporary file, runs the user's editor on it and reads the result back as a
 * note. The NoteEdit constructor does all the work in order: private folder, file, editor command,
 * wait, read back; each early failure leaves its words in problem_ and returns. Context lines are
 * added on the way out and dropped by their prefix on the way in, so the two text conversions must
 * agree on that prefix and on the final line end. The destructor removes the folder unless it was
 * kept.
 */
#include "commands/text_editor.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "text/quoted_text.h"

extern char** environ;

namespace vellix::cli {
namespace {

// A fresh folder for the user alone; empty when none could be made.
std::string MakePrivateFolder(const EnvironmentLookup& environment) {
  std::string base = environment("TMPDIR").value_or("");
  // A relative TMPDIR is passed over as an unset one is, so the path handed to the editor is
  // absolute in either case.
  if (base.empty() || base.front() != '/') base = "/tmp";
  std::string pattern = base + "/vellix-edit-XXXXXX";
  // mkdtemp writes the chosen name over the six X's in pattern itself, which is why a mutable
  // string is passed and then returned.
  if (::mkdtemp(pattern.data()) == nullptr) return {};  // mkdtemp makes it with mode 0700
  return pattern;
}

// While it lives, SIGINT and SIGQUIT leave vellix alone, as they do a shell waiting for a command:
// the editor in the foreground handles them.
class IgnoredInterrupts {
 public:
  IgnoredInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInt_);
    sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  ~IgnoredInterrupts() {
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
  }
  IgnoredInterrupts(const IgnoredInterrupts&) = delete;
  IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedQuit_ {};
};

bool WriteNewFile(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // The stream buffers, so a full disk may show only when close flushes it; fail() is asked after
  // that.
  out.close();
  return !out.fail();
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// Runs the command and waits for it; its exit status, or -1 with *problem.
int RunAndWait(const std::vector<std::string>& command, std::string* problem) {
  // posix_spawnp wants pointers to mutable characters, so the words are copied. words must not
  // change after argv is filled, or its pointers would dangle.
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  // An ignored signal stays ignored across exec. Without this reset the editor would inherit the
  // SIG_IGN that IgnoredInterrupts sets around this call, and start out deaf to Ctrl-C.
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // An editor reads the keyboard: when vellix's standard input is no terminal (a pipe, /dev/null),
  // the editor's is the controlling terminal, if there is one.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (::isatty(STDIN_FILENO) != 1) {
    // This open is a trial: a file action that fails makes the whole spawn fail, so the action is
    // added only when the terminal can be opened. Otherwise the editor gets vellix's own standard
    // input.
    const int terminal = ::open("/dev/tty", O_RDONLY | O_CLOEXEC);
    if (terminal >= 0) {
      ::close(terminal);
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/tty", O_RDONLY, 0);
    }
  }
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawnp returns the error number rather than setting errno, hence strerror(spawned).
  if (spawned != 0) {
    *problem = "cannot start the editor " + QuotedText(command.front()) + ": " +
               std::strerror(spawned) + " (set EDITOR to the editor you use)";
    return -1;
  }
  int status = 0;
  // A signal handled by vellix can break off the wait; EINTR means the editor may still be
  // running, so the wait starts again.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      *problem = std::string("cannot wait for the editor: ") + std::strerror(errno);
      return -1;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  *problem = "the editor was ended by signal " + std::to_string(WTERMSIG(status));
  return -1;
}

}  // namespace

std::vector<std::string> CommandWords(std::string_view command) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (true) {
    const std::size_t begin = command.find_first_not_of(" \t", at);
    if (begin == std::string_view::npos) break;
    // With "code  -w" the first word spans 0 to 4 and the search resumes at 4, skipping both
    // blanks. For "-w" end is npos, and substr cuts the oversized length at the end of the text.
    // Quotes have no meaning here: they stay in the words.
    const std::size_t end = command.find_first_of(" \t", begin);
    words.emplace_back(command.substr(begin, end - begin));
    if (end == std::string_view::npos) break;
    at = end;
  }
  return words;
}

std::vector<std::string> EditorCommand(const EnvironmentLookup& environment) {
  std::string editor = environment("VISUAL").value_or("");
  if (editor.find_first_not_of(" \t") == std::string::npos) {
    editor = environment("EDITOR").value_or("");
  }
  std::vector<std::string> words = CommandWords(editor);
  if (words.empty()) words.emplace_back("vi");
  return words;
}

std::string FileTextOfNote(std::string_view note) {
  return note.empty() ? std::string() : std::string(note) + "\n";
}

std::string NoteOfFileText(std::string_view fileText) {
  // Takes off one line end at most: "a\n\n" becomes "a\n", so a blank last line the user typed
  // survives.
  if (!fileText.empty() && fileText.back() == '\n') fileText.remove_suffix(1);
  return std::string(fileText);
}

std::string EditorFileText(std::string_view note, const std::vector<std::string>& context) {
  std::string text = note.empty() ? std::string("\n") : FileTextOfNote(note);
  for (const std::string& line : context) {
    // An empty context line becomes the bare prefix, without a trailing blank.
    text += std::string(kContextPrefix) + (line.empty() ? "" : " ") + line + '\n';
  }
  return text;
}

std::string NoteOfEditorFile(std::string_view fileText) {
  std::string kept;
  while (!fileText.empty()) {
    const std::size_t end = fileText.find('\n');
    // next counts the line end in, so kept lines are copied whole; a last line without one runs to
    // the end of the text. "a\n#| b\nc" keeps "a\n" and "c".
    const std::size_t next = end == std::string_view::npos ? fileText.size() : end + 1;
    const std::string_view line = fileText.substr(0, next);
    if (line.substr(0, kContextPrefix.size()) != kContextPrefix) kept += line;
    fileText.remove_prefix(next);
  }
  return NoteOfFileText(kept);
}

NoteEdit::NoteEdit(std::string_view note, const std::vector<std::string>& context,
                   const EnvironmentLookup& environment)
    : note_(note), folder_(MakePrivateFolder(environment)) {
  if (folder_.empty()) {
    problem_ =
        std::string("cannot make a temporary folder for the editor: ") + std::strerror(errno);
    return;
  }
  std::string path = folder_ + "/note-XXXXXX.txt";
  // The 4 is the length of ".txt", which mkstemps leaves in place behind the X's it replaces.
  const int fd = ::mkstemps(path.data(), 4);
  if (fd < 0) {
    problem_ = std::string("cannot make a temporary file for the editor: ") + std::strerror(errno);
    return;
  }
  ::close(fd);
  // Set only once the file exists, so that Path() stays empty when none was made.
  path_ = path;
  if (!WriteNewFile(path_, EditorFileText(note, context))) {
    problem_ = "cannot write the temporary file " + QuotedText(path_);
    return;
  }
  std::vector<std::string> command = EditorCommand(environment);
  command.push_back(path_);
  int status = 0;
  {
    // The inner block ends the ignoring as soon as the editor is gone; reading the file back can
    // be interrupted again.
    const IgnoredInterrupts whileEditing;
    status = RunAndWait(command, &problem_);
  }
  // A status of -1 comes with problem_ already filled by RunAndWait, so only positive ones are
  // worded here.
  if (status > 0) problem_ = "the editor ended with status " + std::to_string(status);
  if (const std::optional<std::string> edited = ReadWholeFile(path_)) {
    text_ = NoteOfEditorFile(*edited);
  } else if (problem_.empty()) {
    // An earlier problem with the editor is the cause the user needs, so it is not overwritten.
    problem_ = "cannot read the edited file " + QuotedText(path_);
  }
}

NoteEdit::~NoteEdit() {
  if (folder_.empty() || kept_) return;
  std::error_code ignored;
  // Removes the folder with whatever else the editor left in it. The error_code form reports
  // failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace vellix::cli
