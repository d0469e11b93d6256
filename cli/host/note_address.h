// Notes addressed as the library's requests address them: the three-character code of a note set,
// a blank, and a reference. vellix writes the reference in the library's own normalised form, so
// a request never depends on how the user spelled the book, and never exceeds the request's limit
// of 149 characters whatever the user typed.
#ifndef VELLIX_CLI_HOST_NOTE_ADDRESS_H
#define VELLIX_CLI_HOST_NOTE_ADDRESS_H

#include <optional>
#include <string>
#include <string_view>

#include "vellixdb/vellixdb.h"

namespace CLI {
class Validator;
}

namespace vellix::cli {

// A CODE argument: exactly three characters (a request reads its code from its first three).
CLI::Validator NoteSetCodeText();

struct NoteAddress {
  std::string code;
  std::string passage;  // the normalised full text of the reference, such as Genesis 1:1-5

  std::string Request() const { return code + " " + passage; }
};

// The address of the note on ref in the set with code; nullopt when ref names no passage (the
// text "Summary" among them: the summary record is reached through the summary command only).
std::optional<NoteAddress> AddressOf(std::string_view code, std::string_view ref);

enum class NoteLookup {
  kFound,
  kNoNote,      // the set has no note on the passage
  kNoSet,       // no open note set has the code
  kUnreadable,  // the library returned a block that could not be read
};

struct NoteRead {
  NoteLookup lookup = NoteLookup::kNoSet;
  std::string text;
};

// GETNOTE. GETNOTE writes its outputs only when the code names an open set, which is how a set
// without the note is told from a code without a set.
NoteRead ReadNote(const NoteAddress& address);
// SAVENOTE: true when the library took the note.
bool SaveNote(const NoteAddress& address, const std::string& text);
// DELETENOTE: true when a note was deleted.
bool DeleteNote(const NoteAddress& address);

// The library's outcome of a conditional change; any other value is no outcome it gives and reads
// as VX_CHANGE_FAILED.
VxNoteChange ChangeOf(std::uint16_t result);

// VxSaveNoteIf: saves text only if the note is still expected (nullopt: the passage still has no
// note), tested and written in one write transaction, so another process's save in between is
// never overwritten. The library's outcome (VX_CHANGE_FAILED: it has shown why in a message box,
// unless no open set has the code).
VxNoteChange SaveNoteIf(const NoteAddress& address, const std::optional<std::string>& expected,
                        const std::string& text);
// VxDeleteNoteIf: deletes the note only if it is still expected, likewise.
VxNoteChange DeleteNoteIf(const NoteAddress& address, const std::string& expected);

// "no open note set has the code \"XYZ\" (vellix sets lists the codes)", for a message.
std::string UnknownCodeText(std::string_view code);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_NOTE_ADDRESS_H
