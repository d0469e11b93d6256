// Listing the note sets: the registry in its order, then the names of the configuration's list
// that no open file has.
#include "lookup/note_set_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lookup/note_record_block.h"
#include "notefile/note_file_scopes.h"
#include "notefile/passage_notes.h"
#include "notes/note_file_list.h"
#include "notes/note_set_configuration.h"
#include "platform/configuration_entries.h"
#include "platform/file_exists.h"

namespace vellix {
namespace {

// Builds one result block describing the open note files, followed by the configured names that
// matched none of them. Rows are first gathered in memory as strings, then measured against the
// block limit, and only then copied out as fixed records with their texts behind. Open files must
// be gathered before the configured names are read, because each name is checked against those
// rows.
struct SetRow {
  std::string code, name, path;
  std::uint16_t state = VX_SET_OPEN;
  std::uint16_t flags = 0;
  std::uint32_t notes = 0;
  bool matched = false;  // a name of the list stands for it
};

// The file name of a path: what follows its last "/", as the list names it.
std::string NameOfPath(const std::string& path) {
  // "/notes/a.dat" gives "a.dat"; a path without a slash is returned whole.
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// codesSeen is shared across calls, so list order decides who holds a code: the first file with it
// gets no flag, later ones get VX_SET_CODE_TAKEN.
SetRow RowOfOpenFile(NoteFile& file, std::uint32_t options, std::vector<std::string>& codesSeen) {
  SetRow row{std::string(file.Code().View()), NameOfPath(file.Path()), file.Path()};
  if (row.code.empty()) {
    row.flags |= VX_SET_NO_CODE;
  } else if (std::find(codesSeen.begin(), codesSeen.end(), row.code) != codesSeen.end()) {
    row.flags |= VX_SET_CODE_TAKEN;
  } else {
    codesSeen.push_back(row.code);
  }
  if (file.SummaryFlag() == 0) row.flags |= VX_SET_OWN;
  if (!FileMayBeWritten(row.path)) row.flags |= VX_SET_READ_ONLY;
  // Without this option noteCount stays 0 and no flag says so; with it, VX_SET_NOT_COUNTED marks a
  // count that must not be relied on.
  if ((options & VX_SETS_COUNT_NOTES) != 0) {
    file.Activate();
    bool counted = false;
    if (file.IsOpen()) {
      const NoteFileReadScope scope(file);
      counted = CountNotes(file, row.notes).ok();
    }
    if (!counted) row.flags |= VX_SET_NOT_COUNTED;
  }
  return row;
}

// A name of the list that no open file stands for.
SetRow RowOfListedName(std::string_view name) {
  SetRow row{"", std::string(name), "", VX_SET_NOT_OPENED};
  // This comes first because it fills row.path, which the tests after it need. A name that passes
  // them keeps VX_SET_NOT_OPENED.
  if (!TheNoteSetConfiguration().NoteFilePath(name, row.path).ok()) {
    row.state = VX_SET_REFUSED;
  } else if (!FileExists(row.path)) {
    row.state = VX_SET_MISSING;
  } else if (!FileMayBeWritten(row.path)) {
    row.flags |= VX_SET_READ_ONLY;
  }
  return row;
}

std::vector<SetRow> SetRows(std::uint32_t options) {
  NoteFileList& list = TheNoteFileList();
  const NoteFileList::Use use(list);
  std::vector<SetRow> rows;
  std::vector<std::string> codesSeen;
  for (std::size_t position = 0; position < list.Count(); ++position) {
    if (NoteFile* file = list.At(position))
      rows.push_back(RowOfOpenFile(*file, options, codesSeen));
  }
  // Marks where the open rows end, so that names appended below are never matched against each
  // other.
  const std::size_t open = rows.size();
  const std::string listed = TheNoteSetConfiguration().ReadNotesToView();
  for (const std::string_view name : SplitNoteFileList(listed)) {
    // Each open row can be claimed once: with two open files named alike, a third listing of that
    // name gets a row of its own. The iterators are taken anew for each name because push_back may
    // move the rows.
    const auto same =
        std::find_if(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(open),
                     [&](const SetRow& row) { return !row.matched && row.name == name; });
    if (same != rows.begin() + static_cast<std::ptrdiff_t>(open)) {
      same->matched = true;
    } else {
      rows.push_back(RowOfListedName(name));
    }
  }
  return rows;
}

}  // namespace

VxHandle NoteSetList(std::uint32_t options) {
  const std::vector<SetRow> rows = SetRows(options);
  // The records that fit the block, with their texts.
  std::size_t count = 0;
  std::size_t bytes = sizeof(VxResultHeader);
  for (const SetRow& row : rows) {
    // The 2 is for the zeros ending both texts: a 5-byte name and a 20-byte path add 27 bytes to
    // the record.
    const std::size_t more = sizeof(VxNoteSetRecord) + row.name.size() + row.path.size() + 2;
    // Stopping at the first row that does not fit keeps the records a prefix of rows, even if a
    // later, shorter row would fit.
    if (bytes + more > VX_RESULT_BLOCK_MAX) break;
    bytes += more;
    ++count;
  }
  const std::uint32_t flags = count < rows.size() ? VX_RESULT_CUT : 0;
  return FilledResultBlock(bytes, "VxNoteSets", [&](char* block) {
    PutResultHeader(block, static_cast<std::uint32_t>(count), bytes, flags,
                    sizeof(VxNoteSetRecord));
    // Texts start after the last record, and offsets count from the start of the block. What put
    // writes must add up to the bytes measured above.
    std::size_t text = sizeof(VxResultHeader) + count * sizeof(VxNoteSetRecord);
    const auto put = [&](const std::string& value) {
      const auto offset = static_cast<std::uint32_t>(text);
      std::memcpy(block + text, value.c_str(), value.size() + 1);
      text += value.size() + 1;
      return offset;
    };
    for (std::size_t i = 0; i < count; ++i) {
      const SetRow& row = rows[i];
      VxNoteSetRecord record{};
      // A longer code is cut, and the zeroed record supplies its final zero.
      row.code.copy(record.code, std::min<std::size_t>(row.code.size(), VX_CODE_FIELD_SIZE - 1));
      record.nameOffset = put(row.name);
      record.pathOffset = put(row.path);
      record.noteCount = row.notes;
      record.state = row.state;
      record.flags = row.flags;
      std::memcpy(block + sizeof(VxResultHeader) + i * sizeof(VxNoteSetRecord), &record,
                  sizeof record);
    }
  });
}

}  // namespace vellix
