// An independent model of the range tables, computed from the exported chapter and verse counts
// alone: which entries a note on a passage needs, and a check of a note file's range tables
// against the notes it holds.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "indexlib/note_file_contents.h"

namespace vellix {

// A passage as a host types it, and the same passage as numbers.
struct Passage {
  std::string reference;
  std::uint16_t firstBook, firstChapter, firstVerse;
  std::uint16_t lastBook, lastChapter, lastVerse;
};

// The verse counted through the whole Bible, 1 for Genesis 1:1; from NUMOFCHAPTERS and
// NUMOFVERSES. 0 for a verse that does not exist.
std::uint16_t VerseNumber(std::uint16_t book, std::uint16_t chapter, std::uint16_t verse);

// The passage from one verse to another, each counted through the whole Bible, with the books'
// full names in its reference ("Genesis 1:1-Leviticus 3:4").
Passage PassageBetween(std::uint16_t first, std::uint16_t last);

// The key a note on the passage is stored under: first verse + 65536 x last verse.
std::uint32_t KeyOf(const Passage& passage);

// The verse keys of a note's entries in RANGE_TABLE and WHOLE_CHAPTER_TABLE.
struct PlannedEntries {
  std::set<std::uint16_t> rangeTable;
  std::set<std::uint16_t> wholeChapters;
  bool operator==(const PlannedEntries&) const = default;
};

// The rules, stated on numbers: a passage of more than one verse that is neither one whole book
// nor one whole chapter, or that ends in another book than it begins in, gets every verse of
// its first chapter from its first verse on and every verse of its last chapter up to its last
// verse in RANGE_TABLE, and verse 1 of every chapter strictly between the two, in whatever book,
// in WHOLE_CHAPTER_TABLE. Every other passage gets nothing.
PlannedEntries PlannedEntriesOf(const Passage& passage);

// What is wrong with the range tables of contents, one text per fault: an entry whose data is not
// 4 bytes, or names no note the file holds, or is not one the plan of its note has (a note whose
// key is not in plans has none), or repeats; an entry a note's plan has that the file lacks.
// Empty for sound tables.
std::vector<std::string> RangeTableFaults(const NoteFileContents& contents,
                                          const std::map<std::uint32_t, PlannedEntries>& plans);

}  // namespace vellix
