// The passage calls on the ten note sets of 5,000 and of 50,000 notes a file (note_sets.h), each
// beside its answer floor and the plain SQLite peer (sqlite_peer.h) in the same run (RunInTurns:
// one iteration runs each once, the order turning):
// - VxNotesOfPassage of Psalm 119:105, Psalm 119, Psalms and the whole canon, without texts and
//   (but the canon) with whole texts. The floor makes the statements of the library's query path
//   bare (the key range of the notes ending inside, the entries under the last verse, the keys of
//   its chapter and book), each file in one read transaction; the peer asks each of its files for
//   the notes overlapping the passage through its (last, first) index or its R*Tree, or with a
//   plain scan where that is faster (SqlitePeer::Choose). All three then build the same answer
//   (PassageAnswer): Bible order, records, full references printed with the library's formatter,
//   texts, the block's limit.
// - VxMarksOfChapter of Psalm 119 and of Numbers 7 (which no note touches), beside the same reads
//   of the chapter's notes, keys only, counted per verse alike (ChapterMarks).
//   VxMarksOfChapterBySet of the same chapters beside the same floor.
// - VxSearchNotes of a common word through Psalms and of an absent word through the canon, with
//   and without case, beside the same reads with texts, each searched alike (TextMatcher).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "note_sets.h"
#include "reftext/reference.h"
#include "reftext/verse_range.h"
#include "scripture/versification.h"
#include "sqlite_peer.h"
#include "vellixdb/vellixdb.h"

namespace vellix::bench {
namespace {

struct Passage {
  VerseIndex first;
  VerseIndex last;
};

Passage PassageOf(const char* text) {
  const Reference reference(text);
  if (!reference.NamesNoteRecord()) Fail(std::string("no passage: ") + text);
  return {reference.Range().start.Value(), reference.Range().end.Value()};
}

// Runs the library (first), the floor and the two forms of the peer in turns, the peer's plans
// chosen first on its question (peerRun(form)); the counters btree_scan and rtree_scan say which
// forms answered with the plain scan.
template <typename Floor, typename Peer>
void RunBesideFloorAndPeer(benchmark::State& state, SqlitePeer& peer, Workload library, Floor floor,
                           Peer peerRun) {
  peer.Choose([&](PeerForm form) { peerRun(form); });
  RunInTurns(state, {std::move(library),
                     {"floor", floor},
                     {"btree_peer", [peerRun] { return peerRun(PeerForm::kBTree); }},
                     {"rtree_peer", [peerRun] { return peerRun(PeerForm::kRTree); }}});
  state.counters["btree_scan"] = peer.PlanOf(PeerForm::kBTree) == PeerPlan::kScan;
  state.counters["rtree_scan"] = peer.PlanOf(PeerForm::kRTree) == PeerPlan::kScan;
}

// ---- VxNotesOfPassage ----------------------------------------------------------------------

constexpr const char* kPassages[] = {"Ps 119:105", "Ps 119", "Ps", "Gen 1:1-Rev 22:21"};

// Arguments: the size, the passage (kPassages) and whether whole texts are read.
void BM_NotesOfPassage(benchmark::State& state) {
  const auto size = static_cast<int>(state.range(0));
  const char* passage = kPassages[state.range(1)];
  const bool withTexts = state.range(2) != 0;
  NoteSets& sets = Sets(size);
  SqlitePeer& peer = PeerOf(size);
  sets.Open();
  const Passage p = PassageOf(passage);
  const std::uint32_t textBytes = withTexts ? VX_NOTE_MAX_LENGTH : 0;
  PassageAnswer answer;
  const VxResultHeader header = TakeHeader(VxNotesOfPassage(passage, nullptr, textBytes));
  sets.NotesOfPassage(p.first, p.last, withTexts, answer);
  if (((header.flags & VX_RESULT_CUT) != 0) != answer.Cut()) Fail("the floor cut another block");
  RunBesideFloorAndPeer(
      state, peer,
      {"library",
       [&] { return static_cast<long>(TakeCount(VxNotesOfPassage(passage, nullptr, textBytes))); }},
      [&] { return static_cast<long>(sets.NotesOfPassage(p.first, p.last, withTexts, answer)); },
      [&](PeerForm form) {
        return static_cast<long>(peer.NotesOfPassage(form, p.first, p.last, withTexts, answer));
      });
  state.counters["notes"] = header.count;
  state.counters["found"] = static_cast<double>(answer.Found());
}

void PassageArguments(Registration* b) {
  SetsTiming(b);
  b->ArgNames({"notesPerFile", "passage", "texts"});
  for (const int size : {kSmallSets, kLargeSets}) {
    for (int passage = 0; passage < 4; ++passage) {
      // The canon's texts would fill the block many times over: it is cut, read in vain.
      for (int texts = 0; texts < (passage == 3 ? 1 : 2); ++texts) b->Args({size, passage, texts});
    }
  }
}
BENCHMARK(BM_NotesOfPassage)->Apply(PassageArguments)->Unit(benchmark::kMicrosecond);

// ---- VxMarksOfChapter ----------------------------------------------------------------------

bool SameMarks(const std::vector<VxVerseMark>& a, const std::vector<VxVerseMark>& b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(VxVerseMark)) == 0;
}

bool SameMarks(VxHandle block, const std::vector<VxVerseMark>& marks, std::uint32_t flags) {
  const auto* data = static_cast<const char*>(VxGlobalLock(block));
  VxResultHeader header{};
  std::memcpy(&header, data, sizeof header);
  const bool same =
      header.count == marks.size() && (header.flags & ~VX_RESULT_CUT) == flags &&
      std::memcmp(data + sizeof header, marks.data(), marks.size() * sizeof(VxVerseMark)) == 0;
  VxGlobalUnlock(block);
  VxGlobalFree(block);
  return same;
}

// The marks of every verse of a chapter summed over the sets of a VxMarksOfChapterBySet block,
// which is freed.
std::vector<VxVerseMark> SummedSetMarks(VxHandle block, std::size_t verses) {
  std::vector<VxVerseMark> summed(verses);
  for (std::size_t i = 0; i < verses; ++i) summed[i].verse = static_cast<std::uint16_t>(i + 1);
  const auto* data = static_cast<const char*>(VxGlobalLock(block));
  VxResultHeader header{};
  std::memcpy(&header, data, sizeof header);
  for (std::uint32_t i = 0; i < header.count; ++i) {
    VxSetVerseMark mark{};
    std::memcpy(&mark, data + sizeof header + i * sizeof mark, sizeof mark);
    if (mark.verse >= 1 && mark.verse <= verses) summed[mark.verse - 1].notes += mark.notes;
  }
  VxGlobalUnlock(block);
  VxGlobalFree(block);
  return summed;
}

// Arguments: the size and the chapter (0 Psalm 119, 1 Numbers 7). bySet times
// VxMarksOfChapterBySet, whose marks of each set apart cost the same reads, beside the same floor.
void MarksOfChapter(benchmark::State& state, bool bySet) {
  const auto size = static_cast<int>(state.range(0));
  const BookNumber book = state.range(1) == 0 ? 19 : kNumbers;
  const ChapterNumber chapter = state.range(1) == 0 ? 119 : kNumbers7;
  NoteSets& sets = Sets(size);
  SqlitePeer& peer = PeerOf(size);
  sets.Open();
  ChapterMarks marks(book, chapter);
  const std::vector<VxVerseMark> expected = sets.MarksOf(marks);
  if (!SameMarks(VxMarksOfChapter(book, chapter, nullptr), expected, marks.Flags()) ||
      !SameMarks(SummedSetMarks(VxMarksOfChapterBySet(book, chapter, nullptr), expected.size()),
                 expected) ||
      !SameMarks(peer.MarksOf(PeerForm::kBTree, marks), expected) ||
      !SameMarks(peer.MarksOf(PeerForm::kRTree, marks), expected)) {
    Fail("the marks of the floor or the peer differ from the library's");
  }
  long covered = 0;
  for (const VxVerseMark& mark : expected) covered += mark.notes;
  if (bySet) {
    // The peer keeps no sets apart: the floor alone stands beside the call.
    RunInTurns(state, {{"library",
                        [&] {
                          return static_cast<long>(
                              TakeCount(VxMarksOfChapterBySet(book, chapter, nullptr)));
                        }},
                       {"floor", [&] { return static_cast<long>(sets.SetMarksOf(marks)); }}});
  } else {
    RunBesideFloorAndPeer(
        state, peer,
        {"library",
         [&] { return static_cast<long>(TakeCount(VxMarksOfChapter(book, chapter, nullptr))); }},
        [&] { return static_cast<long>(sets.MarksOf(marks).size()); },
        [&](PeerForm form) { return static_cast<long>(peer.MarksOf(form, marks).size()); });
  }
  state.counters["notes_per_verse"] =
      static_cast<double>(covered) / static_cast<double>(expected.size());
}

void BM_MarksOfChapter(benchmark::State& state) { MarksOfChapter(state, false); }
void BM_MarksOfChapterBySet(benchmark::State& state) { MarksOfChapter(state, true); }
BENCHMARK(BM_MarksOfChapter)
    ->Apply([](Registration* b) {
      OnSets(b, {"noNote"}, {{0, 1}});
    })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarksOfChapterBySet)
    ->Apply([](Registration* b) {
      OnSets(b, {"noNote"}, {{0, 1}});
    })
    ->Unit(benchmark::kMicrosecond);

// ---- VxSearchNotes -------------------------------------------------------------------------

// Arguments: the size, the search (0 the common word through Psalms, 1 the absent word through
// the canon) and matchCase. Without case the word is asked for capitalised.
void BM_SearchNotes(benchmark::State& state) {
  const auto size = static_cast<int>(state.range(0));
  const bool absent = state.range(1) != 0;
  const bool matchCase = state.range(2) != 0;
  NoteSets& sets = Sets(size);
  SqlitePeer& peer = PeerOf(size);
  sets.Open();
  std::string word = absent ? kAbsentWord : kCommonWord;
  if (!matchCase) word[0] = static_cast<char>(word[0] - ('a' - 'A'));
  const char* passage = absent ? "Gen 1:1-Rev 22:21" : "Ps";
  const Passage p = PassageOf(passage);
  const std::uint16_t flags = matchCase ? VX_SEARCH_MATCH_CASE : 0;
  TextMatcher matcher(word, matchCase);
  PassageAnswer answer;
  RunBesideFloorAndPeer(
      state, peer,
      {"library",
       [&] {
         return static_cast<long>(
             TakeCount(VxSearchNotes(word.c_str(), passage, nullptr, flags, 0)));
       }},
      [&] { return static_cast<long>(sets.SearchNotes(p.first, p.last, matcher, answer)); },
      [&](PeerForm form) {
        return static_cast<long>(
            peer.NotesOfPassage(form, p.first, p.last, false, answer, &matcher));
      });
  state.counters["hits"] = static_cast<double>(answer.Found());
}
BENCHMARK(BM_SearchNotes)
    ->Apply([](Registration* b) {
      OnSets(b, {"absent", "matchCase"}, {{0, 1}, {1, 0}});
    })
    ->Unit(benchmark::kMillisecond);

// ---- VxSearchNotesPage ---------------------------------------------------------------------

// Arguments: the size and where the page starts (0 the canon's start, 1 Psalm 1:1). A page of 50
// hits of the common word, case exact, through the canon, beside its floor: the search floor of
// the passage from the page's start to the first verse of its last hit (the notes that overlap it,
// read as VxSearchNotes reads them, searched alike), whose hits hold the page's; a page reads the
// notes near it, never the rest of the search.
void BM_SearchNotesPage(benchmark::State& state) {
  const auto size = static_cast<int>(state.range(0));
  const bool fromPsalms = state.range(1) != 0;
  NoteSets& sets = Sets(size);
  sets.Open();
  constexpr std::uint32_t kPageHits = 50;
  const VerseIndex start = fromPsalms ? PassageOf("Ps 1:1").first : PassageOf("Gen 1:1").first;
  const VxSearchPosition from{sizeof(VxSearchPosition), 0, 0, 0};
  VxSearchPosition reached = from;
  const std::string passage = fromPsalms ? "Ps 1:1-Rev 22:21" : "Gen 1:1-Rev 22:21";
  TextMatcher matcher(kCommonWord, true);
  PassageAnswer answer;
  RunInTurns(state, {{"library",
                      [&] {
                        VxSearchPosition position = from;
                        const long count = static_cast<long>(TakeCount(
                            VxSearchNotesPage(kCommonWord, passage.c_str(), nullptr,
                                              VX_SEARCH_MATCH_CASE, 0, kPageHits, &position)));
                        reached = position;
                        return count;
                      }},
                     {"floor", [&] {
                        const VerseIndex last = std::max<VerseIndex>(start, reached.firstVerse);
                        const auto hits =
                            static_cast<long>(sets.SearchNotes(start, last, matcher, answer));
                        // Its hits hold the page's, and those of notes that begin before the
                        // page's start or at its last verse in a later file.
                        return std::min<long>(hits, kPageHits);
                      }}});
}
BENCHMARK(BM_SearchNotesPage)
    ->Apply([](Registration* b) {
      OnSets(b, {"fromPsalms"}, {{0, 1}});
    })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellix::bench
