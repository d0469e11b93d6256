// NoteFile: one registered note file. It holds the index library's file block, the file's path, its
// link to the host window and the code and summaryFlag its summary record gives, opens the database
// when the host's slot says it is not open, and carries the record operations on the note index
// (index 1). The note-file layer (src/notefile/) is the only code that uses the index library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/status.h"
#include "indexlib/index_file.h"
#include "indexlib/note_history.h"
#include "notefile/note_file_code.h"
#include "reftext/note_key.h"
#include "reftext/reference.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// The size of the block a note is read into; a note text holds at most one byte less, for its
// terminating zero.
inline constexpr std::uint32_t kReadBlockSize = 30000;
inline constexpr std::size_t kMaxNoteLength = kReadBlockSize - 1;

// The byte of the host's slot that holds the file's state, ST_Open while the database is open.
inline constexpr std::size_t kHostSlotStateOffset = 2;

// How the host protocol works: Register sends MSG_REGISTER_FILE (wParam 1, lParam this NoteFile)
// and keeps the answer as hostSlot, a pointer into the host's memory of which only byte 2 is read.
// Every use starts with Activate: it reads that byte, sends MSG_ACTIVATE_FILE (wParam 0, lParam
// hostSlot), and opens the database when the byte read before the message was not ST_Open; the
// host may close files, this one included, while it handles the message. The destructor sends
// MSG_RELEASE_FILE (wParam 0, lParam hostSlot) and does not close the database itself; the file
// block closes it when it goes. A host that answers MSG_REGISTER_FILE with 0 gets a file whose
// slot always reads "not open".
//
// The address of a NoteFile is its identity towards the host and CLOSE_FILE; the registry owns it
// and it never moves. One caller thread; the record operations expect a file their caller has
// activated and, for the writers, a transaction their caller owns.
class NoteFile {
 public:
  // Keeps the path and the host window; sends nothing yet, so the registry can make the file
  // reachable before the host first hears of it. Throws std::bad_alloc when the file block cannot
  // be allocated. A database this file creates (when it cannot be opened) starts without a
  // summary record, or, given summaryOfNewFile (CREATNOTEFILE; at most kMaxNoteLength
  // characters), with that summary stored in the create's one transaction, so a crash never
  // leaves the tables without it.
  NoteFile(std::string path, VxWindow host,
           std::optional<std::string> summaryOfNewFile = std::nullopt);
  ~NoteFile();
  NoteFile(const NoteFile&) = delete;
  NoteFile& operator=(const NoteFile&) = delete;

  // MSG_REGISTER_FILE, then Activate (which opens or creates the database), then summaryFlag and
  // the code from the summary record, read once in one read transaction: 0 and no code without
  // one (or when it cannot be read). A code field longer than 4 characters leaves the code empty
  // and is reported (caption the path). In the same read transaction the notes across books that
  // were stored without range entries are looked for, and their entries added in one write
  // transaction (range_entry_mend.h). Called once, right after construction.
  void Register();
  // See above. Reports "DB Open error!" (caption the path) when the database can be neither opened
  // nor created; the operations that follow then fail as on any file that is not open.
  void Activate();
  // 0 when the database was closed. Otherwise the result of the box that says why not: the slot
  // does not read ST_Open ("State != ST_Open!", and no index-library call is made), the file block
  // is not open ("status != O error!"), or closing failed ("mclose error!"); caption the path.
  std::uint16_t CloseDatabase();

  // The note under key read into a new 30000-byte result block, returned unlocked; 0 when there is
  // no such note, when the file fails the read ("The note could not be read: " and why), or when
  // the block cannot be allocated ("GlobalAlloc Error in GetTheNote"). A block that cannot be
  // locked is returned holding only zeros ("GlobalLock Error in GetTheNote"). The block always
  // ends in a zero byte. Boxes have the caption "Error".
  VxHandle GetTheNote(NoteKey key);
  // As above for the reference's key; *out (when not NULL) is set to 0.
  VxHandle GetTheNote(const Reference& reference, std::uint16_t* out);
  // Stores text under the reference's key, replacing a note of the same key; isNew tells whether
  // there was none. Refused before anything is written when the text is longer than 29999
  // characters; "Save Note Error: csave Failed" when the write fails. Both boxes have the reference
  // text as caption, and the error is returned.
  // Every change keeps its history entry first (note_history.h), as stamp says: a restore or
  // not, its times (0: now); a text the note holds already is not written again.
  Status PutNote(const Reference& reference, std::string_view text, bool& isNew,
                 const ChangeStamp& stamp = {});
  // Deletes the note under the reference's key; removed tells whether there was one. A failure of
  // the file (not a missing note) is reported with the reference text as caption and returned.
  Status RemoveNote(const Reference& reference, bool& removed);
  // Whether the note index holds a record under key.
  bool NoteExists(NoteKey key);
  // The text of the note under key as GetTheNote's block gives it, into text: up to its first zero
  // byte and at most kMaxNoteLength bytes (a record another program stored longer or without its
  // zero reads cut there); found tells whether there is one. A failure of the file (not a missing
  // note) is reported with caption as caption and returned.
  Status ReadNoteText(NoteKey key, std::string& text, bool& found, std::string_view caption);

  const std::string& Path() const noexcept { return path; }
  // The code requests and lists name the file by; empty until registered, or without one.
  const NoteFileCode& Code() const noexcept { return code; }
  std::uint16_t SummaryFlag() const noexcept { return summaryFlag; }
  // Byte 2 of the host's slot; 0 when the host gave no slot.
  std::uint8_t HostSlotState() const noexcept;
  // Whether the database is open now (the host may close it while it has control).
  bool IsOpen() const noexcept { return fileBlock.isOpen(); }
  // Whether this file created its database with summaryOfNewFile as its summary record.
  bool CreatedWithSummary() const noexcept { return createdWithSummary; }

  // The file block, for the note-file layer's own pieces (scopes, range tables, the note walk) and
  // their tests; the layers above use the operations of this class.
  IndexFile& Index() noexcept { return fileBlock; }
  // The notes across books that lacked range entries when registration could not add them (the
  // file was locked then: range_entry_mend.h); the lookups of spans read them besides the entries,
  // so no note is missed until a write adds the entries. Kept for the file's registration; a key
  // may name a note deleted since, or one whose entries were added since.
  const std::vector<NoteKey>& UnmendedKeys() const noexcept { return unmendedKeys; }
  void SetUnmendedKeys(std::vector<NoteKey> keys) noexcept { unmendedKeys = std::move(keys); }

 private:
  void OpenDatabase();
  // The index library's create, with the summary of a new file when there is one.
  int CreateDatabase();
  // Reads the summary record once into summaryFlag and code: the one the open kept when it kept
  // one (IndexFile::takeSummaryOfOpen), so a file opened by its registration is read in one
  // transaction; else read from the file, as GetTheNote reads it.
  void ReadSummary();
  // GetTheNote, reading the summary the open kept first when summaryOfOpen.
  VxHandle NoteBlock(NoteKey key, bool summaryOfOpen);

  IndexFile fileBlock;
  std::vector<NoteKey> unmendedKeys;
  std::string path;
  NoteFileCode code;
  std::uint16_t summaryFlag = 0;
  IndexDescriptor indexes[4] = {
      {kNoteIndex, 5, 0}, {kRangeTableIndex, 10, 0}, {kWholeChapterIndex, 10, 0}, {0, 0, 0}};
  VxWindow hostWindow = 0;
  const void* hostSlot = nullptr;
  bool registered = false;
  std::optional<std::string> summaryOfNewFile;
  bool createdWithSummary = false;
};

}  // namespace vellix
