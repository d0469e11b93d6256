/*
 * Shows which note set is the default, or makes another one the default. Without an argument the
 * default name is looked up among the session's sets and printed with its code. With one, the
 * argument is resolved to an open set first, and only then is that set's name written to the
 * configuration, so a word that matches no set leaves the setting as it was.
 */
#include "commands/default_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "config/vellix_configuration.h"
#include "host/note_session.h"
#include "host/set_choice.h"
#include "text/terminal_text.h"

namespace vellix::cli {
namespace {

// The default set is kept by its name, which stays when vellix recode gives the set another code.
ExitStatus RunDefault(const std::optional<std::string>& typed, NoteSession& session,
                      const CommandStreams& streams) {
  const std::vector<NoteSetSummary> sets = session.NoteSets();
  if (!typed) {
    const std::string name = DefaultSetName(session);
    for (const NoteSetSummary& set : sets) {
      // A set with the right name still has to be reachable and have a code, which the next line
      // dereferences; otherwise the loop ends and the default counts as not open.
      if (set.name == name && set.reachable && set.code) {
        streams.out << PrintableText(*set.code) << "  " << PrintableText(name) << '\n';
        return ExitStatus::kSuccess;
      }
    }
    // Standard output keeps the same two columns, with dashes for the code, so the name can still
    // be read from it.
    streams.out << "---  " << PrintableText(name) << '\n';
    streams.err << "vellix default: the default set " << PrintableText(name)
                << " is not open (vellix default SET chooses another)\n";
    return ExitStatus::kNothingFound;
  }
  std::string problem;
  const std::optional<NoteSetSummary> set = ChooseOpenSet(*typed, sets, session, &problem);
  if (!set) {
    streams.err << "vellix default: " << problem << '\n';
    return ExitStatus::kFailure;
  }
  // Saves the name of the set found, not the word typed: "vellix default MYN" stores MyNotes. The
  // change is reported only once this write has succeeded.
  if (!SetVellixSetting(session.ConfigPath(), kDefaultSetKey, set->name, &problem)) {
    streams.err << "vellix default: " << problem << '\n';
    return ExitStatus::kFailure;
  }
  ReportChange(streams, "default",
               "The default set is " + PrintableText(set->name) + " (" +
                   PrintableText(set->code.value_or("")) + ").\n");
  return ExitStatus::kSuccess;
}

}  // namespace

void AddDefaultCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  // The optional tells a missing SET, which shows the default, from a given one, which changes it.
  // It is shared because the lambda reads it after this function has returned.
  auto typed = std::make_shared<std::optional<std::string>>();
  CLI::App* command =
      AddNoteSessionCommand(app, choice, global, "default",
                            "Show or choose the note set used when a note command names none",
                            [typed](NoteSession& session, const CommandStreams& streams) {
                              return RunDefault(*typed, session, streams);
                            });
  command->add_option("SET", *typed, "The code or the name of an open note set");
  command->footer(
      "Examples:\n"
      "  vellix default            MYN  MyNotes\n"
      "  vellix default MyNotes    vellix add 'Ps 23' TEXT adds to MyNotes\n"
      "A note command (add, show, edit, rm) whose first word is a reference and no set's code or\n"
      "name uses the default set: MyNotes, the set the first run made, until another is chosen.\n"
      "It is kept by name in the configuration ([vellix] DefaultSet=).\n"
      "Exit status: 0 shown or chosen, 1 the default set is not open, 2 usage error, 3 failure.");
}

}  // namespace vellix::cli
