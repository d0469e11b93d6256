// The word index of one note file.
#include "notefile/word_notes.h"

#include "notefile/failure_report.h"

namespace vellix {
namespace {

// Reads lastError twice, for the kind and the message, so call it straight after the failed index
// call, before another call can change that error.
Status ReadFailed(IndexFile& index) {
  return ReportFailure(index.lastError().kind(),
                       "The notes could not be read: " + index.lastError().message(),
                       kErrorCaption);
}

}  // namespace

void KeepWordIndex(NoteFile& file) {
  IndexFile& index = file.Index();
  // Checked before the write scope opens, so a file whose word index is up to date starts no write
  // transaction.
  if (!index.isOpen() || !index.wordIndexBehind()) return;
  // Its commit stamps the index.
  WriteScope scope(index);
  // A scope that did not open or a build that failed skips Commit, and the caller is told nothing.
  if (scope.ok() && index.buildWordIndex() == kIndexOk) scope.Commit();
}

Status FindWordsOf(NoteFile& file, std::string_view query, bool foldDiacritics, bool scored,
                   std::vector<WordHit>& hits) {
  IndexFile& index = file.Index();
  // A file that is not open gives Ok with hits untouched, the same status as a search without
  // matches.
  if (!index.isOpen()) return Status::Ok();
  if (index.findWords(query, foldDiacritics, scored, hits) != kIndexOk) return ReadFailed(index);
  return Status::Ok();
}

Status WordMatchesOf(NoteFile& file, std::string_view query, bool foldDiacritics,
                     const std::vector<NoteKey>& keys, bool everyMatch,
                     const IndexFile::WordMatchVisit& visit) {
  IndexFile& index = file.Index();
  if (!index.isOpen()) return Status::Ok();
  // The index library keeps keys as the 32 bits it stores.
  const std::vector<std::uint32_t> stored(keys.begin(), keys.end());
  // Empty keys are still passed on, because with everyMatch the query alone picks the notes.
  if (index.wordMatches(query, foldDiacritics, stored, everyMatch, visit) != kIndexOk) {
    return ReadFailed(index);
  }
  return Status::Ok();
}

}  // namespace vellix
