// VxSearchWords as a host calls it: words of many scripts under Unicode case folding, with and
// without diacritics folded, each answer checked against the places of the expected words found
// in the note by a plain byte search; prefixes, phrases, any word, NOT; a Latin-1 note; ranked and
// Bible order, page by page; queries that cannot be read; and a file written behind the library's
// back, or made without the word index, answered from its notes as they are.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "lookup_fixture.h"
#include "support/private_mount.h"

namespace vellix {
namespace {

// One hit as the tests compare it: its note and its matches as (offset, length) pairs.
struct WordHitOfBlock {
  std::string named;  // "ABC:Genesis 1:1"
  std::string text;
  std::vector<std::pair<uint32_t, uint32_t>> matches;
  double score = 0;
};

// ok tells a refused search (no block) from a block without hits, since hits is empty in both.
struct WordBlock {
  bool ok = false;
  uint32_t flags = 0;
  std::vector<WordHitOfBlock> hits;
};

// Takes over the block behind handle: everything is copied out before the block is unlocked and
// freed, so the result outlives it. Checks here are EXPECTs because gtest's ASSERT macros cannot
// be used in a function that returns a value.
WordBlock TakeWordBlock(VxHandle handle) {
  WordBlock block;
  if (handle == 0) return block;
  block.ok = true;
  const auto* bytes = static_cast<const char*>(VxGlobalLock(handle));
  // The header and records are copied out with memcpy, not read through a cast pointer, so their
  // place in the block need not suit their alignment.
  VxResultHeader header;
  std::memcpy(&header, bytes, sizeof header);
  EXPECT_EQ(header.recordSize, sizeof(VxWordHit));
  EXPECT_LE(header.bytesUsed, VxGlobalSize(handle));
  block.flags = header.flags;
  for (uint32_t i = 0; i < header.count; ++i) {
    VxWordHit record;
    // Records lie back to back after the header; every offset inside a record counts from the
    // start of the block, not from the record.
    std::memcpy(&record, bytes + sizeof header + i * sizeof record, sizeof record);
    WordHitOfBlock hit;
    hit.named = std::string(record.note.code) + ":" + (bytes + record.note.referenceOffset);
    // Offset 0 would be the header itself, so it can stand for a hit that carries no text.
    if (record.note.textOffset != 0) {
      hit.text.assign(bytes + record.note.textOffset, record.note.textLength);
    }
    for (uint32_t m = 0; m < record.matchCount; ++m) {
      VxWordMatch match;
      std::memcpy(&match, bytes + record.matchesOffset + m * sizeof match, sizeof match);
      hit.matches.emplace_back(match.offset, match.length);
    }
    // The note's own matchOffset has to agree with the first entry of the match list. Without
    // matches there is no first entry to read.
    if (record.matchCount != 0) {
      EXPECT_EQ(record.note.matchOffset, static_cast<int32_t>(hit.matches[0].first));
    }
    hit.score = record.score;
    block.hits.push_back(std::move(hit));
  }
  VxGlobalUnlock(handle);
  EXPECT_EQ(VxGlobalFree(handle), 0);
  return block;
}

// Asks for whole note texts, with no limit on the hits and no position to go on from. The order of
// arguments differs from the call's: flags come second here, so a passage or code can be left out.
WordBlock Search(const char* query, uint16_t flags = 0, const char* passage = nullptr,
                 const char* code = nullptr) {
  return TakeWordBlock(VxSearchWords(query, passage, code, flags, VX_NOTE_MAX_LENGTH, 0, nullptr));
}

// The expected words' places in text: each found by a byte search after the one before.
std::vector<std::pair<uint32_t, uint32_t>> PlacesOf(const std::string& text,
                                                    const std::vector<std::string>& words) {
  std::vector<std::pair<uint32_t, uint32_t>> places;
  // Moving on past each find lets a repeated word name its next occurrence. With the French note
  // below, {"était", "était"} gives (16, 6) and then, searching from 22, (47, 6); the é takes two
  // bytes.
  std::size_t from = 0;
  for (const std::string& word : words) {
    const std::size_t at = text.find(word, from);
    EXPECT_NE(at, std::string::npos) << word;
    // Going on would add the word's size to npos, which wraps round to a small number and restarts
    // the search near the beginning.
    if (at == std::string::npos) break;
    places.emplace_back(static_cast<uint32_t>(at), static_cast<uint32_t>(word.size()));
    from = at + word.size();
  }
  return places;
}

// Every test starts with the one file ABC open; tests that reach the file itself find it at
// NotePath("abc").
class WordSearchTest : public LookupTestBase {
 protected:
  void SetUp() override {
    LookupTestBase::SetUp();
    OpenFiles({"ABC"});
  }
};

struct WordCase {
  const char* what;
  // Only a pointer: the string it comes from has to live as long as the case.
  const char* note;
  const char* query;
  uint16_t flags;
  std::vector<std::string> found;  // the words matched, as written in the note; none: no hit
};

TEST_F(WordSearchTest, WordsOfEveryScriptFoldCaseAndDiacriticsOnlyWhenAsked) {
  constexpr uint16_t kFold = VX_WORDS_FOLD_DIACRITICS;
  // These strings are named locals because the cases keep their c_str() pointers until the loop
  // below is done.
  const std::string greek = "Μακάριος ἀνήρ, ὃς οὐκ ἐπορεύθη ἐν βουλῇ ἀσεβῶν";
  const std::string hebrew = "בְּרֵאשִׁית בָּרָא אֱלֹהִים";
  const std::string german = "Auszug aus Ägypten; schön und groß";
  const std::string french = "Au commencement était la Parole, et la Parole était avec Dieu";
  const std::string spanish = "En el principio creó Dios; el año de gracia";
  const std::string tamil = "தேவன் உலகத்தில் அன்புகூர்ந்தார்";
  const std::string mixed = "Grace χάρις חֶסֶד அருள் GRACE";
  // Many cases come in pairs, the same spelling with and without kFold, so a change that folds too
  // much or too little breaks one of the two. Matches are listed in the order of the text, not of
  // the query: "etait parole" gives était, Parole, Parole, était. A phrase is one match over all
  // its words: "in the beginning" is the single pair (0, 16), and the later "in the end" adds
  // none.
  const std::vector<WordCase> cases = {
      {"greek case", greek.c_str(), "μακάριος", 0, {"Μακάριος"}},
      {"greek capitals, final sigma", greek.c_str(), "ΜΑΚΆΡΙΟΣ", 0, {"Μακάριος"}},
      {"greek accents kept", greek.c_str(), "μακαριος", 0, {}},
      {"greek accents folded", greek.c_str(), "μακαριος", kFold, {"Μακάριος"}},
      {"greek iota subscript folded", greek.c_str(), "βουλη", kFold, {"βουλῇ"}},
      {"hebrew with points", hebrew.c_str(), "בְּרֵאשִׁית", 0, {"בְּרֵאשִׁית"}},
      {"hebrew points kept", hebrew.c_str(), "בראשית", 0, {}},
      {"hebrew points folded", hebrew.c_str(), "בראשית", kFold, {"בְּרֵאשִׁית"}},
      {"german capital umlaut", german.c_str(), "ägypten", 0, {"Ägypten"}},
      {"german umlaut kept", german.c_str(), "schon", 0, {}},
      {"german umlaut folded", german.c_str(), "agypten", kFold, {"Ägypten"}},
      {"german sharp s", german.c_str(), "GROß", 0, {"groß"}},
      {"french every match", french.c_str(), "était", 0, {"était", "était"}},
      {"french folded",
       french.c_str(),
       "etait parole",
       kFold,
       {"était", "Parole", "Parole", "était"}},
      {"spanish tilde kept", spanish.c_str(), "ano", 0, {}},
      {"spanish tilde", spanish.c_str(), "AÑO", 0, {"año"}},
      {"spanish accent folded", spanish.c_str(), "creo", kFold, {"creó"}},
      {"tamil word", tamil.c_str(), "உலகத்தில்", 0, {"உலகத்தில்"}},
      {"tamil signs are never folded", tamil.c_str(), "உலகததில", kFold, {}},
      {"tamil word folded", tamil.c_str(), "உலகத்தில்", kFold, {"உலகத்தில்"}},
      {"mixed scripts", mixed.c_str(), "grace", 0, {"Grace", "GRACE"}},
      {"mixed greek folded", mixed.c_str(), "ΧΑΡΙΣ", kFold, {"χάρις"}},
      {"mixed every word", mixed.c_str(), "grace அருள்", 0, {"Grace", "அருள்", "GRACE"}},
      {"prefix",
       "Workmanship and works of the worker",
       "work*",
       0,
       {"Workmanship", "works", "worker"}},
      {"phrase",
       "In the beginning God; in the end",
       "\"in the beginning\"",
       0,
       {"In the beginning"}},
      {"phrase ending in a prefix", "In the beginning God", "\"the beg*\"", 0, {"the beginning"}},
      {"every word must occur", "grace alone", "grace law", 0, {}},
      {"any word", "grace alone", "grace law", VX_WORDS_ANY, {"grace"}},
      {"not", "grace and law", "grace -law", 0, {}},
      {"not keyword", "grace alone", "grace NOT law", 0, {"grace"}},
      {"a word is not a part of one", "graceful", "grace", 0, {}},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case saves over the same verse, so the file holds one note at a time and words left
    // over from the case before would show up as wrong hits.
    Save("ABC", "Gen 1:1", c.note);
    const WordBlock block = Search(c.query, c.flags);
    // A refused query shows a box, so the last box's text is printed as the reason.
    ASSERT_TRUE(block.ok) << (boxes.boxes.empty() ? "" : boxes.boxes.back().text);
    // No expected words means no hit at all, not a hit with an empty match list.
    if (c.found.empty()) {
      EXPECT_TRUE(block.hits.empty());
      continue;
    }
    ASSERT_EQ(block.hits.size(), 1u);
    EXPECT_EQ(block.hits[0].named, "ABC:Genesis 1:1");
    EXPECT_EQ(block.hits[0].text, c.note);
    EXPECT_EQ(block.hits[0].matches, PlacesOf(c.note, c.found));
  }
  // Finding nothing is an ordinary answer: the cases without hits must not have shown a box
  // either.
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(WordSearchTest, ALatin1NoteIsFoundByItsWordsAndItsOffsetsCountItsOwnBytes) {
  // A \x escape takes in every hex digit after it; these end where they should because g and n are
  // not hex digits.
  const std::string latin1 = "Auszug aus \xC4gypten, sch\xF6n";
  Save("ABC", "Exod 1:1", latin1);
  // The int braces give both elements one type, which the braced list needs for its type to be
  // deduced.
  for (const int flags : {0, int{VX_WORDS_FOLD_DIACRITICS}}) {
    const WordBlock block = Search("ägypten schön", static_cast<uint16_t>(flags));
    ASSERT_EQ(block.hits.size(), 1u);
    EXPECT_EQ(block.hits[0].text, latin1);
    // The query is UTF-8 but the places count the note's bytes: (11, 7) and (20, 5). Counted in a
    // UTF-8 copy they would be (11, 8) and (21, 6), because each umlaut takes two bytes there.
    EXPECT_EQ(block.hits[0].matches, PlacesOf(latin1, {"\xC4gypten", "sch\xF6n"}));
  }
  EXPECT_EQ(Search("agypten", VX_WORDS_FOLD_DIACRITICS).hits.size(), 1u);
}

// The notes are saved out of Bible order, so the order expected below cannot come from the order
// of saving.
TEST_F(WordSearchTest, ResultsComeInBibleOrderOrRankedWithinThePassageAndPageByPage) {
  Save("ABC", "Rom 8:28", "grace");
  Save("ABC", "Gen 1:1", "grace upon grace upon grace");
  Save("ABC", "Gen 1:2", "nothing here");
  Save("ABC", "John 1:16", "grace for grace, and more words to make it long");
  Save("ABC", "Gen 2:1-3", "a long note that speaks of grace once among many other words");
  const auto names = [](const WordBlock& block) {
    std::vector<std::string> named;
    for (const WordHitOfBlock& hit : block.hits) named.push_back(hit.named);
    return named;
  };
  EXPECT_EQ(names(Search("grace")),
            (std::vector<std::string>{"ABC:Genesis 1:1", "ABC:Genesis 2:1-3", "ABC:John 1:16",
                                      "ABC:Romans 8:28"}));
  // A lower score ranks higher. Three of five words put Genesis 1:1 first, one of twelve puts
  // Genesis 2:1-3 last; the order of the two between is held only to rising scores.
  const WordBlock ranked = Search("grace", VX_WORDS_RANKED);
  ASSERT_EQ(ranked.hits.size(), 4u);
  EXPECT_EQ(ranked.hits[0].named, "ABC:Genesis 1:1");
  EXPECT_EQ(ranked.hits.back().named, "ABC:Genesis 2:1-3");
  for (std::size_t i = 1; i < ranked.hits.size(); ++i) {
    EXPECT_LE(ranked.hits[i - 1].score, ranked.hits[i].score);
  }
  EXPECT_EQ(names(Search("grace", 0, "Gen")),
            (std::vector<std::string>{"ABC:Genesis 1:1", "ABC:Genesis 2:1-3"}));
  EXPECT_TRUE(Search("grace", 0, nullptr, "XYZ").hits.empty());

  for (const int flags : {0, int{VX_WORDS_RANKED}}) {
    const std::vector<std::string> whole = names(Search("grace", static_cast<uint16_t>(flags)));
    std::vector<std::string> paged;
    // The first member is the struct's size, which the call checks; the zeros start at the first
    // hit. The same object goes into every call, as it carries the place reached.
    VxWordPosition position{sizeof(VxWordPosition), 0, 0, 0, 0, 0};
    // Four hits at one a page need far fewer than ten pages; the bound ends the loop should
    // VX_RESULT_MORE never clear.
    for (int page = 0; page < 10; ++page) {
      const WordBlock block = TakeWordBlock(
          VxSearchWords("grace", nullptr, nullptr, static_cast<uint16_t>(flags), 0, 1, &position));
      ASSERT_TRUE(block.ok);
      ASSERT_LE(block.hits.size(), 1u);
      for (const std::string& name : names(block)) paged.push_back(name);
      if ((block.flags & VX_RESULT_MORE) == 0) break;
    }
    EXPECT_EQ(paged, whole) << flags;
    // given counts the hits of all pages together, not those of the last one.
    EXPECT_EQ(position.given, whole.size());
  }
}

// 600 notes of 29,000 bytes fill more than one block of 16 MB: the first page, read in one pass,
// ends where the block is full and says more follow; the next page goes on from there, so every
// hit is given once, in Bible order.
TEST_F(WordSearchTest, AWholeAnswerBeyondOneBlockGoesOnOnTheNextPage) {
  // 6 + 29,000 bytes a note, times 600, is 17,403,600, above the 16,777,216 of one block: at most
  // 578 texts fit in the first.
  const std::string text = "grace " + std::string(29000, 'x');
  std::vector<std::string> requests;
  for (int chapter = 1; chapter <= 50; ++chapter) {
    for (int verse = 1; verse <= 12; ++verse) {
      requests.push_back("ABC Gen " + std::to_string(chapter) + ":" + std::to_string(verse));
    }
  }
  // The batch points into requests, so it is built only once requests has stopped growing; a
  // reallocation would leave the pointers dangling.
  std::vector<VxNoteToSave> batch;
  for (const std::string& request : requests) batch.push_back({request.c_str(), text.c_str()});
  ASSERT_EQ(VxSaveNotes(batch.data(), static_cast<uint32_t>(batch.size())), batch.size());

  std::vector<std::string> given;
  VxWordPosition position{sizeof(VxWordPosition), 0, 0, 0, 0, 0};
  int pages = 0;
  // The break comes before the increment, so pages counts only the pages that said more follow: an
  // answer in two blocks ends with pages at 1.
  for (; pages < 5; ++pages) {
    const WordBlock block = TakeWordBlock(
        VxSearchWords("grace", nullptr, nullptr, 0, VX_NOTE_MAX_LENGTH, 0, &position));
    ASSERT_TRUE(block.ok);
    for (const WordHitOfBlock& hit : block.hits) {
      ASSERT_EQ(hit.text, text);
      given.push_back(hit.named);
    }
    if ((block.flags & VX_RESULT_MORE) == 0) break;
    // A page that promises more but gives nothing would never get further.
    ASSERT_FALSE(block.hits.empty());
  }
  EXPECT_GE(pages, 1) << "the answer fitted in one block";
  ASSERT_EQ(given.size(), requests.size());
  EXPECT_EQ(given.front(), "ABC:Genesis 1:1");
  // Twelve verses a chapter: index 12 is the first note of chapter 2, where the order passes from
  // one chapter to the next.
  EXPECT_EQ(given[12], "ABC:Genesis 2:1");
  EXPECT_EQ(given.back(), "ABC:Genesis 50:12");
  EXPECT_EQ(position.given, requests.size());
}

TEST_F(WordSearchTest, AQueryThatCannotBeReadSaysWhatIsWrong) {
  // Messages quote the query as typed, so an unclosed quote shows up as two in a row. The last
  // query is one byte over the limit of 255 and is quoted by its first 60 bytes only.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "The word search \"\" holds no word."},
      {"   ", "The word search \"   \" holds no word."},
      {"\"in the",
       "The word search \"\"in the\" has a quote that is not closed: a phrase is "
       "written \"like this\"."},
      {"wo*rk",
       "The word search \"wo*rk\" has a * that does not end a word: a prefix is "
       "written work*."},
      {"*", "The word search \"*\" has a * that does not end a word: a prefix is written work*."},
      {"-law", "The word search \"-law\" excludes words only: it needs a word to find."},
      {"grace NOT",
       "The word search \"grace NOT\" ends in NOT: NOT is followed by the word it "
       "excludes."},
      {"grace ...", "The word search \"grace ...\" has \"...\", which holds no letter or digit."},
      {std::string(256, 'a'),
       "The word search \"" + std::string(60, 'a') + "\"... is longer than 255 bytes."},
  };
  for (const auto& [query, message] : cases) {
    boxes.Clear();
    EXPECT_EQ(VxSearchWords(query.c_str(), nullptr, nullptr, 0, 0, 0, nullptr), 0) << query;
    ASSERT_EQ(boxes.boxes.size(), 1u) << query;
    EXPECT_EQ(boxes.boxes[0].text, message);
  }
  boxes.Clear();
  // 12 is the size the struct claims for itself, below the 24 needed, so the search is refused
  // although the query is good.
  VxWordPosition small{12, 0, 0, 0, 0, 0};
  EXPECT_EQ(VxSearchWords("grace", nullptr, nullptr, 0, 0, 0, &small), 0);
  ASSERT_EQ(boxes.Texts(), std::vector<std::string>{
                               "The word search position holds 12 bytes; VxSearchWords needs a "
                               "VxWordPosition of at least 24."});
}

// The index follows every writing call: a save over a note (with the same text or another), a
// delete, the conditional calls and a batch.
TEST_F(WordSearchTest, EveryWritingCallKeepsTheWordsOfItsNotes) {
  const auto count = [](const char* query) { return Search(query).hits.size(); };
  Save("ABC", "Gen 1:1", "grace and peace");
  Save("ABC", "Gen 1:1", "grace and peace");
  EXPECT_EQ(count("grace"), 1u);
  Save("ABC", "Gen 1:1", "mercy");
  EXPECT_EQ(count("grace"), 0u);
  EXPECT_EQ(count("mercy"), 1u);
  EXPECT_EQ(VxSaveNoteIf("ABC Gen 1:1", "mercy", "light"), VX_CHANGE_SAVED);
  EXPECT_EQ(count("mercy"), 0u);
  EXPECT_EQ(count("light"), 1u);
  const VxNoteToSave batch[] = {{"ABC Gen 1:2", "light again"}, {"ABC Gen 1:1", "darkness"}};
  EXPECT_EQ(VxSaveNotes(batch, 2), 2u);
  // Still one, but another note: the batch gave "light" to Gen 1:2 and took it from Gen 1:1.
  EXPECT_EQ(count("light"), 1u);
  EXPECT_EQ(count("darkness"), 1u);
  EXPECT_EQ(VxDeleteNoteIf("ABC Gen 1:1", "darkness"), VX_CHANGE_DELETED);
  Delete("ABC", "Gen 1:2");
  EXPECT_EQ(count("darkness light"), 0u);
  // The search before needs both words in one note and would miss a single one left behind; with
  // VX_WORDS_ANY either word would show.
  EXPECT_EQ(Search("darkness light", VX_WORDS_ANY).hits.size(), 0u);
}

// Runs SQL on the closed note file as the sqlite3 shell would.
void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  // On success error stays null, and sqlite3_free accepts null.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

TEST_F(WordSearchTest, AFileWrittenBehindTheLibrarysBackIsAnsweredFromItsNotesAsTheyAre) {
  Save("ABC", "Gen 1:1", "old words");
  Save("ABC", "Gen 1:2", "grace");
  ASSERT_EQ(CLOSEFILES(0), 1);
  // Gen 1:1 is key 1 + 65536 * 1; Gen 1:3 is 3 + 65536 * 3.
  RunSql(folder.NotePath("abc"),
         "UPDATE note_records SET data = CAST('new words' || char(0) AS BLOB) WHERE key = 65537;"
         "INSERT INTO note_records VALUES(196611, CAST('further words' || char(0) AS BLOB));");
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  EXPECT_TRUE(Search("old").hits.empty());
  EXPECT_EQ(Search("new").hits.size(), 1u);
  // One hit is the changed note, the other the inserted one, which never went through a save of
  // the library.
  EXPECT_EQ(Search("words").hits.size(), 2u);
  EXPECT_EQ(Search("grace").hits.size(), 1u);
  // The rebuilt index is kept from then on.
  Save("ABC", "Gen 1:2", "mercy");
  EXPECT_TRUE(Search("grace").hits.empty());
  EXPECT_EQ(Search("mercy").hits.size(), 1u);
}

TEST_F(WordSearchTest, AFileWithoutTheWordIndexGetsItAtItsFirstSearch) {
  Save("ABC", "Gen 1:1", "grace");
  ASSERT_EQ(CLOSEFILES(0), 1);
  // As an earlier release leaves a file: no word tables, no words stamp.
  RunSql(folder.NotePath("abc"),
         "DROP TABLE note_words;"
         "DELETE FROM note_file_state WHERE name = 'words';");
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  EXPECT_EQ(Search("grace").hits.size(), 1u);
  ASSERT_EQ(CLOSEFILES(0), 1);
  // Looks into the file with a separate connection, which shows that the search wrote its index
  // there and did not just keep it in memory.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder.NotePath("abc").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rowid FROM note_words WHERE note_words MATCH 'grace'",
                               -1, &statement, nullptr),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
  // The index's rowid is the note's key: 1 * 65536 + 1 for Genesis 1:1.
  EXPECT_EQ(sqlite3_column_int64(statement, 0), 65537);
  // The statement goes first: sqlite3_close refuses to close a connection that still has one.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  EXPECT_EQ(Search("grace").hits.size(), 1u);
}

// A file the library can only read, whose index another program left behind or never made, is
// searched through an index of its notes made in memory for the search: the answer is the notes'.
TEST_F(WordSearchTest, AReadOnlyFileWhoseIndexIsBehindIsSearchedByItsNotes) {
  Save("ABC", "Gen 1:1", "grace");
  // The order matters: the first statement leaves an index that still says "grace" over a note
  // that says "mercy"; the second removes the index of that same changed note, so both passes
  // expect the same answers.
  for (const char* sql :
       {"UPDATE note_records SET data = CAST('mercy' || char(0) AS BLOB) WHERE key = 65537;",
        "DROP TABLE note_words;"}) {
    SCOPED_TRACE(sql);
    ASSERT_EQ(CLOSEFILES(0), 1);
    RunSql(folder.NotePath("abc"), sql);
    // Mounted only after RunSql, which has to write to the file, and declared inside the loop so
    // that it ends before the next pass writes again.
    PrivateMount readOnly(folder.NotePath("abc"), PrivateMount::Kind::kReadOnly);
    if (!readOnly.ok()) GTEST_SKIP() << readOnly.why();
    ASSERT_EQ(OPENFILES(host.Window()), 1);
    EXPECT_EQ(Search("mercy").hits.size(), 1u);
    EXPECT_TRUE(Search("grace").hits.empty());
    EXPECT_EQ(Search("merc*").hits.size(), 1u);
    // front() runs only when the check fails, and then there is a box to read.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.Texts().front();
    // The files are closed while the mount is still there, before readOnly goes out of scope.
    ASSERT_EQ(CLOSEFILES(0), 1);
  }
  ASSERT_EQ(OPENFILES(host.Window()), 1);
}

}  // namespace
}  // namespace vellix
