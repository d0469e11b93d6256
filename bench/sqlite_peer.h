// The plain SQLite peer of the passage calls: notes on passages kept as a careful programmer
// would keep them with SQLite alone. One file per note set, holding the same notes as the set's
// note file (not its summary), in two forms side by side:
//   notes(id INTEGER PRIMARY KEY, first INTEGER, last INTEGER, text TEXT) with the index
//     notes_by_last on (last, first): "overlapping a..b" is last >= a AND first <= b, a range of
//     the index from a on with first tested in the index itself, and the texts by rowid; (first,
//     last) would read the range up to b instead, as much for a passage in the middle of the canon;
//   notes_rtree, an R*Tree over (first, last) keyed by the note's id, whose search visits only
//     the boxes that overlap, with the texts by id from notes.
// Either form may also answer with a plain scan of notes (NOT INDEXED), the better plan for a
// passage that most notes overlap, where the index reads the texts in the order of the index, one
// rowid at a time. The SQLite of the build keeps no statistics that would let the planner choose
// by the bound passage, so the peer chooses as a careful programmer would who tried both:
// Choose() times both plans of each form on the question, and the faster is its best query.
// Each question reads every file in one read transaction of its own, with the same connection
// settings as the library's files, and builds its answer with PassageAnswer or ChapterMarks, as
// the floors do: the peer differs from the library only in how it finds the notes.
#pragma once

#include <sqlite3.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "note_sets.h"

namespace vellix::bench {

enum class PeerForm { kBTree = 0, kRTree = 1 };
enum class PeerPlan { kStructure = 0, kScan = 1 };  // the form's index or R*Tree, or the scan

class SqlitePeer {
 public:
  // Writes the peer's files of the sets (once) and opens them.
  explicit SqlitePeer(const NoteSets& sets);

  // The notes overlapping first..last in every file, the texts only withTexts; with a matcher
  // only the notes that hold its text (as hits, without texts). The records of the answer built.
  std::size_t NotesOfPassage(PeerForm form, VerseIndex first, VerseIndex last, bool withTexts,
                             PassageAnswer& answer, TextMatcher* matcher = nullptr);
  const std::vector<VxVerseMark>& MarksOf(PeerForm form, ChapterMarks& marks);

  // The notes of every file whose text matches an SQL LIKE pattern (a scan of every text, LIKE's
  // ASCII-only case folding), each file in one read transaction.
  std::size_t CountLike(const std::string& pattern);

  // Times both plans of each form on ask (one of the questions above, the form given), each after
  // a run that warms it, and keeps the faster for the questions that follow.
  void Choose(const std::function<void(PeerForm)>& ask);
  PeerPlan PlanOf(PeerForm form) const { return plans[static_cast<std::size_t>(form)]; }

 private:
  struct PeerFile {
    explicit PeerFile(const std::string& path);
    BareFile bare;
    // By form and plan: first, last of the overlapping notes, and with their texts.
    std::array<std::array<sqlite3_stmt*, 2>, 2> keys;
    std::array<std::array<sqlite3_stmt*, 2>, 2> texts;
    sqlite3_stmt* like = nullptr;  // CountLike's, prepared at its first use
  };
  sqlite3_stmt* Query(PeerFile& file, PeerForm form, bool withTexts) const;

  std::vector<std::string> codes;
  std::vector<std::unique_ptr<PeerFile>> files;
  std::array<PeerPlan, 2> plans{PeerPlan::kStructure, PeerPlan::kStructure};
};

// The peer of the sets of that size, made on first use.
SqlitePeer& PeerOf(int notesPerFile);

}  // namespace vellix::bench
