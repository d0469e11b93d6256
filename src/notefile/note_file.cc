// The host protocol of a NoteFile: registration, activation, opening and closing its database.
#include "notefile/note_file.h"

#include <optional>
#include <utility>

#include "indexlib/index_key.h"
#include "notefile/failure_report.h"
#include "notefile/range_entry_mend.h"
#include "notefile/word_notes.h"
#include "platform/window_table.h"

namespace vellix {
namespace {

// The values the index library's open and create calls receive for every note file.
constexpr int kSetupParameter = 80;
constexpr int kOpenMode = 'S';
constexpr int kOpenParameter = 2;
constexpr int kCreateParameter = 1;

intptr_t AsMessageParameter(const void* pointer) { return reinterpret_cast<intptr_t>(pointer); }

}  // namespace

NoteFile::NoteFile(std::string path, VxWindow host, std::optional<std::string> summaryOfNewFile)
    : path(std::move(path)), hostWindow(host), summaryOfNewFile(std::move(summaryOfNewFile)) {}

NoteFile::~NoteFile() {
  if (registered) TheWindows().Send(hostWindow, MSG_RELEASE_FILE, 0, AsMessageParameter(hostSlot));
}

void NoteFile::Register() {
  const VxResult slot =
      TheWindows().Send(hostWindow, MSG_REGISTER_FILE, 1, AsMessageParameter(this));
  hostSlot = reinterpret_cast<const void*>(slot);
  registered = true;
  Activate();
  {
    // A file opened just now needs no read scope: its open read the summary in the transaction
    // that checked the file (IndexFile::takeSummaryOfOpen). Nothing between the open and this
    // read (no host message) lets the file change in this process.
    std::optional<ReadScope> scope;
    if (!fileBlock.hasSummaryOfOpen()) scope.emplace(fileBlock);
    ReadSummary();
  }
  // Only another program (an earlier release among them) can have stored a note without the range
  // entries it needs, so a file this library wrote last needs no scan.
  if (fileBlock.writtenElsewhere()) MendRangeEntries(*this);
  // A file written by another program (an earlier release among them) since this library wrote
  // it has its word index built again here, once. A file without one gets it from its first save
  // of a note or its first word search.
  if (fileBlock.hasWordIndex()) KeepWordIndex(*this);
}

std::uint8_t NoteFile::HostSlotState() const noexcept {
  if (hostSlot == nullptr) return 0;
  return static_cast<const std::uint8_t*>(hostSlot)[kHostSlotStateOffset];
}

void NoteFile::Activate() {
  // The state is read before the message: what the host changes while it handles the message
  // does not decide whether the database is opened now.
  const std::uint8_t state = HostSlotState();
  TheWindows().Send(hostWindow, MSG_ACTIVATE_FILE, 0, AsMessageParameter(hostSlot));
  if (state != ST_Open) OpenDatabase();
}

void NoteFile::OpenDatabase() {
  // A slot that lags behind an open database (or a host that keeps no slot) would otherwise open
  // the file a second time on every use.
  if (fileBlock.isOpen()) return;
  IndexFile::setup(kSetupParameter);
  if (fileBlock.open(path, kOpenMode, kOpenParameter, indexes) == kIndexOk) return;
  if (CreateDatabase() != kIndexOk) {
    ReportFailure(fileBlock.lastError().kind(), "DB Open error!", path);
  }
  fileBlock.newsetup(1, 2);
  fileBlock.newsetup(2, 3);
}

int NoteFile::CreateDatabase() {
  if (!summaryOfNewFile) return fileBlock.create(path, kOpenMode, kCreateParameter, indexes);
  // Stored as PutNote stores a note: with its terminating zero.
  const auto length = static_cast<std::uint32_t>(summaryOfNewFile->size() + 1);
  const auto keyBytes = KeyBytes(kSummaryKey);
  const int made = fileBlock.create(path, kOpenMode, kCreateParameter, indexes, keyBytes.data(),
                                    summaryOfNewFile->c_str(), length);
  createdWithSummary = made == kIndexOk;
  return made;
}

std::uint16_t NoteFile::CloseDatabase() {
  const auto box = [this](std::string_view text) { return AnswerOfFailureBox(text, path); };
  if (HostSlotState() != ST_Open) return box("State != ST_Open!");
  if (fileBlock.status() != 'O') return box("status != O error!");
  if (fileBlock.mclose() == kIndexOk) return 0;
  return box("mclose error!");
}

}  // namespace vellix
