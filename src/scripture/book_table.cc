// The 66 packed name texts and the table built from them.
#include "scripture/book_table.h"

namespace vellix {
namespace {

// Position fixes the book number: entry 0 becomes book 1 and entry 65 book 66, so moving an entry
// renumbers books. The constructor splits these texts into records, then indexes the finished
// records. Lookups by number check the range and read a record directly, while lookups by text go
// through the index.
constexpr std::array<std::string_view, kBookCount> kPackedNames = {
    "|Genesis        |Gen    |Ge  ", "|Exodus         |Ex     |Ex  ",
    "|Leviticus      |Lev    |Lev ", "|Numbers        |Num    |Nu  ",
    "|Deuteronomy    |Deut   |Dt  ", "|Joshua         |Josh   |Jos ",
    "|Judges         |Judg   |Jdg ", "|Ruth           |Ruth   |Ru  ",
    "|1 Samuel       |1 Sam  |1Sa ", "|2 Samuel       |2 Sam  |2Sa ",
    "|1 Kings        |1 Kings|1Ki ", "|2 Kings        |2 Kings|2Ki ",
    "|1 Chronicles   |1 Chron|1Ch ", "|2 Chronicles   |2 Chron|2Ch ",
    "|Ezra           |Ezra   |Ezr ", "|Nehemiah       |Neh    |Ne  ",
    "|Esther         |Est    |Est ", "|Job            |Job    |Job ",
    "|Psalms         |Ps     |Ps  ", "|Proverbs       |Prov   |Pr  ",
    "|Ecclesiastes   |Eccl   |Ecc ", "|Song of Solomon|Song   |SS  ",
    "|Isaiah         |Isa    |Isa ", "|Jeremiah       |Jer    |Jer ",
    "|Lamentations   |Lam    |Lam ", "|Ezekiel        |Ezek   |Eze ",
    "|Daniel         |Dan    |Da  ", "|Hosea          |Hos    |Hos ",
    "|Joel           |Joel   |Joel", "|Amos           |Amos   |Am  ",
    "|Obadiah        |Obad   |Ob  ", "|Jonah          |Jonah  |Jnh ",
    "|Micah          |Mic    |Mic ", "|Nahum          |Nah    |Na  ",
    "|Habakkuk       |Hab    |Hab ", "|Zephaniah      |Zeph   |Zep ",
    "|Haggai         |Hag    |Hag ", "|Zechariah      |Zech   |Zec ",
    "|Malachi        |Mal    |Mal ", "|Matthew        |Matt   |Mt  ",
    "|Mark           |Mark   |Mk  ", "|Luke           |Luke   |Lk  ",
    "|John           |John   |Jn  ", "|Acts           |Acts   |Ac  ",
    "|Romans         |Rom    |Ro  ", "|1 Corinthians  |1 Cor  |1Co ",
    "|2 Corinthians  |2 Cor  |2Co ", "|Galatians      |Gal    |Gal ",
    "|Ephesians      |Eph    |Eph ", "|Philippians    |Phil   |Php ",
    "|Colossians     |Col    |Col ", "|1 Thessalonians|1 Thess|1Th ",
    "|2 Thessalonians|2 Thess|2Th ", "|1 Timothy      |1 Tim  |1Ti ",
    "|2 Timothy      |2 Tim  |2Ti ", "|Titus          |Titus  |Tit ",
    "|Philemon       |Philem |Phm ", "|Hebrews        |Heb    |Heb ",
    "|James          |James  |Jas ", "|1 Peter        |1 Peter|1Pe ",
    "|2 Peter        |2 Peter|2Pe ", "|1 John         |1 John |1Jn ",
    "|2 John         |2 John |2Jn ", "|3 John         |3 John |3Jn ",
    "|Jude           |Jude   |Jude", "|Revelation     |Rev    |Rev ",
};

}  // namespace

BookTable::BookTable() {
  for (int b = 0; b < kBookCount; ++b) {
    // Position 18, Psalms, fills records[18], which Record(19) returns.
    records[static_cast<std::size_t>(b)].SetForms(kPackedNames[static_cast<std::size_t>(b)]);
  }
  // This has to follow the loop, because the index is built from the names the records hold by
  // then.
  nameIndex.Build(records);
}

std::string_view BookTable::BookName(BookNumber book, std::uint8_t form) const {
  // Record() subtracts 1 without a range check, so book 0 would wrap to a huge position and book
  // 67 would land one past the end. The test has to come first.
  return IsBookNumber(book) ? Record(book).Form(form) : std::string_view();
}

std::string_view BookTable::BookNameForWidth(BookNumber book, std::uint8_t width) const {
  // Book 66 reads position 65, the last; 0 and 67 upwards give the empty view without touching the
  // array.
  return IsBookNumber(book) ? Record(book).FormForWidth(width) : std::string_view();
}

BookNumber BookTable::BookFromName(std::string_view text) const noexcept {
  // Trimmed() runs before Find() and also switches the process-wide case mode to ignore case, so
  // dropping it would lose more than the blanks. The mode stays changed after the call.
  return nameIndex.Find(BookRecord::Trimmed(text));
}

}  // namespace vellix
