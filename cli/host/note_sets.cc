/*
 * Reads and writes the codes in the summary records of note files, and wraps the library's calls
 * that list and make note sets. What the library gives in blocks behind handles leaves here as
 * strings and structs, so callers hold no handle. ReadNoteSetSummaries takes each code with
 * SummaryCode and settles which set requests reach; SetNoteSetCode writes a summary made by
 * SummaryWithCode and reads it back to learn whether it took.
 */
#include "host/note_sets.h"

#include <algorithm>
#include <cstring>

#include "host/library_block.h"
#include "host/note_set_codes.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {

std::optional<std::string> SummaryCode(std::string_view summary) {
  const std::size_t first = summary.find('~');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = summary.find('~', first + 1);
  // In "^^~MYN~" first is 2 and second is 6, so the code is the three characters from 3 on. "~~"
  // gives an empty code, not nullopt.
  if (second == std::string_view::npos) return std::nullopt;
  return std::string(summary.substr(first + 1, second - first - 1));
}

std::vector<NoteSetSummary> ReadNoteSetSummaries(const std::vector<std::string>& names,
                                                 const LockedSetTest& locked) {
  std::vector<NoteSetSummary> sets;
  std::vector<std::string> codesSeen;
  for (const std::string& name : names) {
    NoteSetSummary set{name, std::nullopt, false};
    if (locked(name)) {
      set.locked = true;
      sets.push_back(std::move(set));
      continue;
    }
    // A file without a summary record gets a fallback text in a small block, not a note block;
    // its code does not name the file.
    const std::optional<BlockText> summary = TakeBlock(GETSUMMARY(name.c_str()));
    // The fallback too, for a file that was found locked as it was opened.
    set.locked = locked(name);
    if (summary && summary->size >= kNoteBlockSize && !set.locked) {
      set.code = SummaryCode(summary->text);
    }
    if (set.code && set.code->size() == kCodeLength) {
      // Compared as spelled: Abc and ABC are both reachable, a second ABC is not. The order of the
      // list thus decides which set owns a code; a code of another length stays in the result but
      // claims nothing.
      set.reachable = std::find(codesSeen.begin(), codesSeen.end(), *set.code) == codesSeen.end();
      codesSeen.push_back(*set.code);
    }
    sets.push_back(std::move(set));
  }
  return sets;
}

bool SetNoteSetCode(std::string_view name, std::string_view code) {
  const std::string terminated(name);
  const std::optional<BlockText> before = TakeBlock(GETSUMMARY(terminated.c_str()));
  // A file without a summary record gets a fallback text in a small block (see above).
  const std::string summary = before && before->size >= kNoteBlockSize ? before->text : "";
  const TextBlock block(SummaryWithCode(summary, code));
  if (block.handle() == 0) return false;
  // The outcome is judged by the summary read back below, not by this call.
  SAVESUMMARYINFO(terminated.c_str(), block.handle());
  const std::optional<std::string> after = TakeBlockText(GETSUMMARY(terminated.c_str()));
  return after && SummaryCode(*after) == code;
}

std::optional<std::vector<LibraryNoteSet>> ListNoteSets(std::uint32_t options) {
  const VxHandle handle = VxNoteSets(options);
  if (handle == 0) return std::nullopt;
  std::optional<std::vector<LibraryNoteSet>> sets;
  if (const char* block = static_cast<const char*>(VxGlobalLock(handle))) {
    VxResultHeader header;
    std::memcpy(&header, block, sizeof header);
    // The smaller of the header's figure and the block's real size bounds each record read below,
    // and is the limit given to TextInBlock.
    const std::uint32_t used = std::min(header.bytesUsed, VxGlobalSize(handle));
    // From here on the list counts as read, even with no record in it; nullopt is left for a block
    // that cannot be locked.
    sets.emplace();
    // Stepped by recordSize: a later library may append fields to the record.
    for (std::uint32_t i = 0; i < header.count; ++i) {
      const std::size_t at = sizeof header + std::size_t{i} * header.recordSize;
      if (header.recordSize < sizeof(VxNoteSetRecord) || at + sizeof(VxNoteSetRecord) > used) break;
      VxNoteSetRecord record;
      std::memcpy(&record, block + at, sizeof record);
      // strnlen, since a code may fill its field with no null after it.
      sets->push_back({TextInBlock(block, used, record.nameOffset),
                       std::string(record.code, strnlen(record.code, sizeof record.code)),
                       TextInBlock(block, used, record.pathOffset), record.state, record.flags,
                       record.noteCount});
    }
    VxGlobalUnlock(handle);
  }
  VxGlobalFree(handle);
  return sets;
}

NewNoteSet MakeNoteSet(std::string_view name, const std::optional<std::string>& code) {
  const std::string nameText(name);
  char made[VX_CODE_FIELD_SIZE] = {};
  NewNoteSet set;
  set.result = VxCreateNoteSet(nameText.c_str(), code ? code->c_str() : nullptr, made);
  set.code = std::string(made, strnlen(made, sizeof made));
  return set;
}

}  // namespace vellix::cli
