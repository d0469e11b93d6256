/*
 * Turns a code and a reference into a request and passes it to the library's note calls,
 * translating their raw results into the host's own types. An address made by AddressOf carries a
 * normalised passage.
 */
#include "host/note_address.h"

#include <CLI/CLI.hpp>
#include <cstdint>

#include "host/library_block.h"
#include "host/note_sets.h"
#include "passages/library_text.h"
#include "text/quoted_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {

CLI::Validator NoteSetCodeText() {
  return CLI::Validator(
      [](std::string& text) {
        // CLI11 takes an empty string as acceptance and any other as the error message. The length
        // is counted in bytes.
        if (text.size() == kCodeLength) return std::string();
        return QuotedText(text) + " is no note-set code: a code has " +
               std::to_string(kCodeLength) + " characters (vellix sets lists them)";
      },
      "", "CODE");
}

std::optional<NoteAddress> AddressOf(std::string_view code, std::string_view ref) {
  std::string passage = RangeAbbreviation(ref, kFullWidth);
  // Only the reference is judged here; an unknown code shows when the library is asked.
  if (passage.empty()) return std::nullopt;
  return NoteAddress{std::string(code), std::move(passage)};
}

NoteRead ReadNote(const NoteAddress& address) {
  constexpr std::uint16_t kUnwritten = 0xffff;
  // Starting values that reveal whether GETNOTE wrote its outputs. If zero still holds 0xffff
  // after a failed call, no open set has the code; any other value means the set is there without
  // the note.
  std::uint16_t zero = kUnwritten, flag = kUnwritten;
  const VxHandle block = GETNOTE(address.Request().c_str(), &zero, &flag);
  if (block == 0) return {zero == kUnwritten ? NoteLookup::kNoSet : NoteLookup::kNoNote, {}};
  std::optional<std::string> text = TakeBlockText(block);
  if (!text) return {NoteLookup::kUnreadable, {}};
  return {NoteLookup::kFound, std::move(*text)};
}

bool SaveNote(const NoteAddress& address, const std::string& text) {
  // The temporary string from Request() lives until the end of the full expression, so its pointer
  // is valid throughout the call.
  return SAVENOTE(address.Request().c_str(), text.c_str()) == 1;
}

bool DeleteNote(const NoteAddress& address) { return DELETENOTE(address.Request().c_str()) == 1; }

// Checks the number before the cast, so callers meet only the four outcomes.
VxNoteChange ChangeOf(std::uint16_t result) {
  switch (result) {
    case VX_CHANGE_SAVED:
    case VX_CHANGE_DELETED:
    case VX_CHANGE_CHANGED_MEANWHILE:
      return static_cast<VxNoteChange>(result);
    default:
      return VX_CHANGE_FAILED;
  }
}

VxNoteChange SaveNoteIf(const NoteAddress& address, const std::optional<std::string>& expected,
                        const std::string& text) {
  // A null pointer stands for "no note yet", which keeps it distinct from an expected note with
  // empty text.
  return ChangeOf(VxSaveNoteIf(address.Request().c_str(), expected ? expected->c_str() : nullptr,
                               text.c_str()));
}

// Takes a plain string, since a deletion always expects an existing note.
VxNoteChange DeleteNoteIf(const NoteAddress& address, const std::string& expected) {
  return ChangeOf(VxDeleteNoteIf(address.Request().c_str(), expected.c_str()));
}

std::string UnknownCodeText(std::string_view code) {
  return "no open note set has the code " + QuotedText(code) + " (vellix sets lists the codes)";
}

}  // namespace vellix::cli
