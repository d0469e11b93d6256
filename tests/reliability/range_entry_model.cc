// The range-table model and its check.
#include "range_entry_model.h"

#include <vector>

#include "vellixdb/vellixdb.h"

namespace vellix {
namespace {

// Verse 1 of every chapter, by book and chapter, and the chapters in canon order.
struct ChapterTable {
  // Each chapter starts where the one before it ended, so the chapters cover the verse numbers
  // without gap or overlap. With 31 verses in Genesis 1 and 25 in Genesis 2, they start at 1, 32
  // and 57.
  ChapterTable() {
    std::uint16_t next = 1;
    for (std::uint16_t book = 1; book <= 66; ++book) {
      for (std::uint16_t chapter = 1; chapter <= NUMOFCHAPTERS(book); ++chapter) {
        chapters.push_back({book, chapter, next, NUMOFVERSES(book, chapter)});
        next = static_cast<std::uint16_t>(next + NUMOFVERSES(book, chapter));
      }
    }
  }
  struct Chapter {
    std::uint16_t book, chapter, first, verses;
    std::uint16_t last() const { return static_cast<std::uint16_t>(first + verses - 1); }
  };
  // The position of the chapter in `chapters`; chapters.size() when it does not exist.
  std::size_t Find(std::uint16_t book, std::uint16_t chapter) const {
    // The position matters as well as the match: PlannedEntriesOf walks from one position to
    // another to reach the chapters between.
    for (std::size_t i = 0; i < chapters.size(); ++i) {
      if (chapters[i].book == book && chapters[i].chapter == chapter) return i;
    }
    return chapters.size();
  }
  std::vector<Chapter> chapters;
};

// Built on the first call and shared from then on, so positions from separate Find calls can be
// compared.
const ChapterTable& Chapters() {
  static const ChapterTable table;
  return table;
}

// Reads the key low byte first, so 1D 00 3A 00 gives 29 + 65536 x 58 = 3801117. The data must hold
// at least 4 bytes; RangeTableFaults checks that first. The top byte is cast before its shift
// because a value of 128 or more would overflow a signed int.
std::uint32_t KeyOfData(const std::string& data) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

std::uint16_t VerseNumber(std::uint16_t book, std::uint16_t chapter, std::uint16_t verse) {
  const ChapterTable& table = Chapters();
  const std::size_t at = table.Find(book, chapter);
  // The position is tested first, since a chapter that was not found has no element to index.
  if (at == table.chapters.size() || verse == 0 || verse > table.chapters[at].verses) return 0;
  return static_cast<std::uint16_t>(table.chapters[at].first + verse - 1);
}

Passage PassageBetween(std::uint16_t first, std::uint16_t last) {
  // Zeroed so that a number outside every chapter leaves book, chapter and verse at 0, which
  // VerseNumber answers with 0.
  Passage passage{};
  const auto place = [&](std::uint16_t number, std::uint16_t& book, std::uint16_t& chapter,
                         std::uint16_t& verse) {
    for (const ChapterTable::Chapter& c : Chapters().chapters) {
      if (number >= c.first && number <= c.last()) {
        book = c.book;
        chapter = c.chapter;
        verse = static_cast<std::uint16_t>(number - c.first + 1);
      }
    }
    // One byte longer than the length passed and zero-filled, so a name of 20 characters still
    // ends in a null.
    char name[21] = {};
    GET_BOOK(name, 20, book);
    return std::string(name) + " " + std::to_string(chapter) + ":" + std::to_string(verse);
  };
  passage.reference = place(first, passage.firstBook, passage.firstChapter, passage.firstVerse) +
                      "-" + place(last, passage.lastBook, passage.lastChapter, passage.lastVerse);
  return passage;
}

std::uint32_t KeyOf(const Passage& p) {
  return static_cast<std::uint32_t>(VerseNumber(p.lastBook, p.lastChapter, p.lastVerse)) << 16 |
         VerseNumber(p.firstBook, p.firstChapter, p.firstVerse);
}

PlannedEntries PlannedEntriesOf(const Passage& p) {
  const ChapterTable& table = Chapters();
  const std::size_t firstAt = table.Find(p.firstBook, p.firstChapter);
  const std::size_t lastAt = table.Find(p.lastBook, p.lastChapter);
  const std::uint16_t first = VerseNumber(p.firstBook, p.firstChapter, p.firstVerse);
  const std::uint16_t last = VerseNumber(p.lastBook, p.lastChapter, p.lastVerse);
  PlannedEntries plan;
  // This must come before the chapters are indexed: a missing chapter has a position past the end,
  // and its verse number is 0.
  if (first == 0 || last == 0 || first >= last) return plan;
  const ChapterTable::Chapter& firstChapter = table.chapters[firstAt];
  const ChapterTable::Chapter& lastChapter = table.chapters[lastAt];
  const bool endsABook =
      lastChapter.chapter == NUMOFCHAPTERS(p.lastBook) && p.lastVerse == lastChapter.verses;
  // True also for a passage running over several books, and wholeChapter compares chapter numbers
  // without their books. The same-book test below narrows both to a single book or chapter.
  const bool wholeBooks = p.firstChapter == 1 && p.firstVerse == 1 && endsABook;
  const bool wholeChapter =
      p.firstChapter == p.lastChapter && p.firstVerse == 1 && p.lastVerse == lastChapter.verses;
  if ((wholeBooks || wholeChapter) && p.firstBook == p.lastBook) return plan;
  // Verses 29 to 58, Genesis 1:29 to 3:2, put 29, 30 and 31 in here, then 57 and 58 from the last
  // chapter, and 32 as the whole chapter between.
  for (unsigned v = first; v <= last && v <= firstChapter.last(); ++v) {
    plan.rangeTable.insert(static_cast<std::uint16_t>(v));
  }
  // Within one chapter the next loop would start at its verse 1 and add verses before the passage
  // begins.
  if (firstAt == lastAt) return plan;
  for (unsigned v = lastChapter.first; v <= last; ++v) {
    plan.rangeTable.insert(static_cast<std::uint16_t>(v));
  }
  for (std::size_t at = firstAt + 1; at < lastAt; ++at) {
    plan.wholeChapters.insert(table.chapters[at].first);
  }
  return plan;
}

std::vector<std::string> RangeTableFaults(const NoteFileContents& contents,
                                          const std::map<std::uint32_t, PlannedEntries>& plans) {
  std::vector<std::string> faults;
  std::map<std::uint32_t, PlannedEntries> found;
  const auto check = [&](const RangeEntries& table, const char* name, bool wholeChapters) {
    for (const auto& [verseAndRef, data] : table) {
      const std::string where = std::string(name) + " entry (" + std::to_string(verseAndRef.first) +
                                ", " + std::to_string(verseAndRef.second) + ")";
      if (data.size() != 4) {
        faults.push_back(where + " holds " + std::to_string(data.size()) + " bytes");
        continue;
      }
      const std::uint32_t key = KeyOfData(data);
      // An entry of a missing note is reported once and not counted in found.
      if (contents.notes.count(key) == 0) {
        faults.push_back(where + " names the note " + std::to_string(key) + ", which is gone");
        continue;
      }
      const auto plan = plans.find(key);
      const std::set<std::uint16_t> none;
      const std::set<std::uint16_t>& planned =
          plan == plans.end()
              ? none
              : (wholeChapters ? plan->second.wholeChapters : plan->second.rangeTable);
      if (planned.count(verseAndRef.first) == 0) {
        faults.push_back(where + " is not one the note " + std::to_string(key) + " needs");
      }
      // Keyed by verse alone, so two entries on one verse naming the same note count as a repeat
      // even when their second key parts differ.
      std::set<std::uint16_t>& seen =
          wholeChapters ? found[key].wholeChapters : found[key].rangeTable;
      if (!seen.insert(verseAndRef.first).second) {
        faults.push_back(where + " repeats an entry of the note " + std::to_string(key));
      }
    }
  };
  check(contents.rangeTable, "RANGE_TABLE", false);
  check(contents.wholeChapters, "WHOLE_CHAPTER_TABLE", true);
  // Runs after both checks have filled found. Comparing sizes is enough to detect a faulty table:
  // found holds distinct verses, and one outside the plan has already been reported.
  for (const auto& [key, text] : contents.notes) {
    const auto plan = plans.find(key);
    if (plan == plans.end()) continue;
    // A note with no entries gets empty sets here, so it is compared as having none.
    const PlannedEntries& has = found[key];
    if (has.rangeTable.size() < plan->second.rangeTable.size() ||
        has.wholeChapters.size() < plan->second.wholeChapters.size()) {
      faults.push_back(
          "the note " + std::to_string(key) + " has " + std::to_string(has.rangeTable.size()) +
          " of its " + std::to_string(plan->second.rangeTable.size()) + " RANGE_TABLE and " +
          std::to_string(has.wholeChapters.size()) + " of its " +
          std::to_string(plan->second.wholeChapters.size()) + " WHOLE_CHAPTER_TABLE entries");
    }
  }
  return faults;
}

}  // namespace vellix
