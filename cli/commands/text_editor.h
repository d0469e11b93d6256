// The user's editor on a note: $VISUAL or $EDITOR run on a temporary file, as a command of its own
// (split on blanks, never through a shell), with the terminal vellix has.
#ifndef VELLIX_CLI_COMMANDS_TEXT_EDITOR_H
#define VELLIX_CLI_COMMANDS_TEXT_EDITOR_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process/environment.h"

namespace vellix::cli {

// A command of the environment (an editor, a pager) split at spaces and tabs into its program and
// arguments; no shell reads it.
std::vector<std::string> CommandWords(std::string_view command);

// The editor's program and arguments: $VISUAL, else $EDITOR, split at spaces and tabs, or vi when
// both are unset or blank. The file's name is added as the last argument.
std::vector<std::string> EditorCommand(const EnvironmentLookup& environment);

// A note's text as the file an editor gets, and back: a text that is not empty gets a line end
// after it, and one line end at the end of the file is taken off again, so an editor that ends
// every file with a line end changes nothing.
std::string FileTextOfNote(std::string_view note);
std::string NoteOfFileText(std::string_view fileText);

// The lines of the editor's file that tell what is edited (the note's name, the verse text) begin
// with this, as the lines of a commit message's file that git leaves out begin with "#"; a note's
// own lines may begin with "#" (a Markdown heading), so the prefix is two characters.
inline constexpr std::string_view kContextPrefix = "#|";

// The editor's file: FileTextOfNote(note) (an empty line for an empty note, to write on), then
// each context line after kContextPrefix and a blank.
std::string EditorFileText(std::string_view note, const std::vector<std::string>& context);
// The file's text without the lines that begin with kContextPrefix, exactly those, read back
// with NoteOfFileText.
std::string NoteOfEditorFile(std::string_view fileText);

// One run of the editor on a note: $VISUAL or $EDITOR on a file holding EditorFileText, in
// a fresh folder that only the user can enter ($TMPDIR, else /tmp). Its standard input is the
// terminal when vellix's is none, and Ctrl-C goes to the editor alone while it runs. The file and
// its folder are removed when the NoteEdit goes, unless Keep() was called: the file is then the
// last place where a text that could be neither saved nor kept elsewhere is found.
class NoteEdit {
 public:
  // Makes the file and runs the editor on it, waiting for it to end. context: the lines that tell
  // what is edited, which are not saved.
  NoteEdit(std::string_view note, const std::vector<std::string>& context,
           const EnvironmentLookup& environment);
  ~NoteEdit();
  NoteEdit(const NoteEdit&) = delete;
  NoteEdit& operator=(const NoteEdit&) = delete;

  // The editor ended with status 0 and its file was read: Text() is the edited note.
  bool Finished() const { return problem_.empty(); }
  // Why the edit did not finish: the file could not be made or read, the editor could not be
  // started, ended with another status or by a signal.
  const std::string& Problem() const { return problem_; }
  // NoteOfEditorFile of what the editor left in its file, whenever it could be read: after an
  // editor that failed too, since what it wrote before is the user's text.
  const std::optional<std::string>& Text() const { return text_; }
  // The editor left a text other than the note it was given.
  bool Changed() const { return text_ && *text_ != note_; }
  // The file's path; empty when none could be made.
  const std::string& Path() const { return path_; }
  // Leaves the file and its folder where they are.
  void Keep() { kept_ = true; }

 private:
  std::string note_;
  std::string folder_;
  std::string path_;
  std::optional<std::string> text_;
  std::string problem_;
  bool kept_ = false;
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_TEXT_EDITOR_H
