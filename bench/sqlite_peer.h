// The plain SQLite peer of the passage calls: notes on passages kept as a careful programmer
// would keep them with SQLite alone. One file per note set, holding the same notes as the set's
// note file (not its summary), in two forms side by side:
//   notes(id INTEGER PRIMARY KEY, first INTEGER, last INTEGER, text TEXT) with the index
//     notes_by_last on (last, first): "overlapping a..b" is last >= a AND first <= b, a range of
//     the index from a on with first tested in the index itself, and the texts by rowid; (first,
//     last) would read the range up to b instead, as much for a passage in the middle of the canon;
//   notes_rtree, an R*Tree over (first, last) keyed by the note's id, whose search visits only
//     the boxes that overlap, with the texts by id from notes.
// Each question reads every file in one read transaction of its own, with the same connection
// settings as the library's files, and builds its answer with PassageAnswer or ChapterMarks, as
// the floors do: the peer differs from the library only in how it finds the notes.
#pragma once

#include <sqlite3.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "note_sets.h"

namespace vellix::bench {

enum class PeerForm { kBTree = 0, kRTree = 1 };

class SqlitePeer {
 public:
  // Writes the peer's files of the sets (once) and opens them.
  explicit SqlitePeer(const NoteSets& sets);

  // The notes overlapping first..last in every file, the texts only withTexts; with a matcher
  // only the notes that hold its text (as hits, without texts). The records of the answer built.
  std::size_t NotesOfPassage(PeerForm form, VerseIndex first, VerseIndex last, bool withTexts,
                             PassageAnswer& answer, TextMatcher* matcher = nullptr);
  const std::vector<VxVerseMark>& MarksOf(PeerForm form, ChapterMarks& marks);

 private:
  struct PeerFile {
    explicit PeerFile(const std::string& path);
    BareFile bare;
    std::array<sqlite3_stmt*, 2> keys;   // by PeerForm: first, last of the overlapping notes
    std::array<sqlite3_stmt*, 2> texts;  // first, last, text
  };

  std::vector<std::string> codes;
  std::vector<std::unique_ptr<PeerFile>> files;
};

// The peer of the sets of that size, made on first use.
SqlitePeer& PeerOf(int notesPerFile);

}  // namespace vellix::bench
