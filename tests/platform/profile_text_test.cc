// Finding and setting profile values in memory: which lines count, and that a write changes
// nothing but the one value or the lines it adds.
#include "platform/profile_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

namespace vellix {
namespace {

// Checks the handling of profile text in memory, with no file involved: finding a value, setting
// one, and deciding beforehand whether an entry may be written at all. The tests walk tables of
// short texts, and the write table compares whole texts, so a byte changed in the wrong place
// fails its row. Entries in that table must also pass the check that the refusal table expects to
// fail. A separate test joins the two halves by setting a value and finding it again under names
// in another case.
struct FindCase {
  const char* what;
  std::string text, section, key;
  // Without a value the key was not found, while an empty string means that it was found with
  // nothing after the equals sign. A reader gives its default only for the first.
  std::optional<std::string> value;
};

TEST(ProfileTextTest, FindsTheValueOfTheFirstMatchingKey) {
  // Only the first section of a name is searched, and it ends at the next header. In
  // "[Path]\n[A]\n[path]\nNotes=y\n" the first [Path] is empty, so the key is not found although a
  // later section of that name has it. The key ends at the first equals sign, so "Notes=a=b="
  // gives "a=b=".
  const FindCase cases[] = {
      {"plain", "[Path]\nNotes=/home/notes\n", "Path", "Notes", "/home/notes"},
      {"names ignore case", "[Path]\nNotes=x\n", "pATH", "NOTES", "x"},
      {"blanks around names and value", "[ Path ]\n \tNotes =\t x y  \n", "Path", "Notes", "x y"},
      {"blanks around the caller's names", "[Path]\nNotes=x\n", " Path\t", " Notes ", "x"},
      {"CRLF line ends", "[Path]\r\nNotes=x\r\n", "Path", "Notes", "x"},
      {"last line without a line end", "[Path]\nNotes=x", "Path", "Notes", "x"},
      {"an empty value is a value", "[Path]\nNotes=\n", "Path", "Notes", ""},
      {"equals signs in the value", "[Path]\nNotes=a=b=\n", "Path", "Notes", "a=b="},
      {"quotes belong to the value", "[Path]\nNotes=\"x\"\n", "Path", "Notes", "\"x\""},
      {"text after the header", "[Path] ; folders\nNotes=x\n", "Path", "Notes", "x"},
      {"other sections first", "[A]\nNotes=a\n[Path]\nNotes=x\n", "Path", "Notes", "x"},
      {"the first of two keys", "[Path]\nNotes=x\nnotes=y\n", "Path", "Notes", "x"},
      {"the first of two sections", "[Path]\nNotes=x\n[path]\nNotes=y\n", "Path", "Notes", "x"},
      {"missing file text", "", "Path", "Notes", std::nullopt},
      {"missing section", "[Other]\nNotes=x\n", "Path", "Notes", std::nullopt},
      {"missing key", "[Path]\nOther=x\n", "Path", "Notes", std::nullopt},
      {"only in a later section of the name", "[Path]\n[A]\n[path]\nNotes=y\n", "Path", "Notes",
       std::nullopt},
      {"key in the next section", "[Path]\n[A]\nNotes=x\n", "Path", "Notes", std::nullopt},
      {"key before any section", "Notes=x\n[Path]\n", "Path", "Notes", std::nullopt},
      {"comment", "[Path]\n  ;Notes=x\n", "Path", "Notes", std::nullopt},
      {"unclosed header is no section", "[Path\nNotes=x\n", "Path", "Notes", std::nullopt},
      {"header-like key line", "[Path]\n[Notes=x\n", "Path", "Notes", std::nullopt},
      {"empty section name", "[]\nNotes=x\n", "", "Notes", std::nullopt},
      {"empty key name", "[Path]\n=x\n", "Path", "", std::nullopt},
      {"names are not prefixes", "[Paths]\nNotes=x\n[Path]\nNote=y\n", "Path", "Notes",
       std::nullopt},
  };
  for (const FindCase& c : cases) {
    // The found value is copied into an optional string so that a missing value and an empty one
    // stay different in the comparison.
    const auto found = FindProfileValue(c.text, c.section, c.key);
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, c.value) << c.what;
  }
}

// The expected member is the full text after the change, including line ends and any blank line
// that was added.
struct WriteCase {
  const char* what;
  std::string text, section, key, value, expected;
};

TEST(ProfileTextTest, ChangesOnlyTheValueOrAddsItsLines) {
  // A new key goes right after the last key of its section, not at the section's end: in the row
  // with "; about B", "n=v" follows "j=2", and the blank line and the comment stay with [B]. A
  // replacement keeps the blanks before the old value and drops those after it, so "  Notes =\t
  // old  " becomes "  Notes =\t new". A new section gets one blank line before it, unless the text
  // is empty or already ends in a blank line.
  const WriteCase cases[] = {
      {"replace", "; top\n[Path]\nNotes=old\nKeep=1\n", "Path", "Notes", "new",
       "; top\n[Path]\nNotes=new\nKeep=1\n"},
      {"replace keeps the layout before the value", "[Path]\n  Notes =\t old  \n", "Path", "Notes",
       "new", "[Path]\n  Notes =\t new\n"},
      {"replace keeps the file's spelling of names", "[PATH]\nnotes=a\n", "Path", "Notes", "b",
       "[PATH]\nnotes=b\n"},
      {"replace an empty value", "[Path]\nNotes=\n", "Path", "Notes", "x", "[Path]\nNotes=x\n"},
      {"replace keeps CRLF", "[Path]\r\nNotes=old\r\nKeep=1\r\n", "Path", "Notes", "new",
       "[Path]\r\nNotes=new\r\nKeep=1\r\n"},
      {"replace on a last line without a line end", "[Path]\nNotes=old", "Path", "Notes", "new",
       "[Path]\nNotes=new"},
      {"replace only the first of two keys", "[Path]\nNotes=a\nNotes=b\n", "Path", "Notes", "c",
       "[Path]\nNotes=c\nNotes=b\n"},
      {"new key after the last key of its section",
       "[A]\nk=1\n; note\nj=2\n\n; about B\n[B]\nk=1\n", "A", "n", "v",
       "[A]\nk=1\n; note\nj=2\nn=v\n\n; about B\n[B]\nk=1\n"},
      {"new key in an empty section", "[A]\n\n[B]\n", "A", "n", "v", "[A]\nn=v\n\n[B]\n"},
      {"new key in CRLF", "[A]\r\nk=1\r\n", "A", "n", "v", "[A]\r\nk=1\r\nn=v\r\n"},
      {"new key after a last line without a line end", "[A]\nk=1", "A", "n", "v",
       "[A]\nk=1\nn=v\n"},
      {"new key after a header without a line end", "[A]", "A", "n", "v", "[A]\nn=v\n"},
      {"new key in the first of two sections", "[A]\n[B]\n[a]\n", "a", "n", "v",
       "[A]\nn=v\n[B]\n[a]\n"},
      {"new section in an empty text", "", "S", "k", "v", "[S]\nk=v\n"},
      {"new section after a blank line", "[A]\nk=1\n\n", "S", "k", "v", "[A]\nk=1\n\n[S]\nk=v\n"},
      {"new section after a blank line with blanks", "[A]\n \n", "S", "k", "v",
       "[A]\n \n[S]\nk=v\n"},
      {"new section gets a blank line before it", "[A]\nk=1\n", "S", "k", "v",
       "[A]\nk=1\n\n[S]\nk=v\n"},
      {"new section after a text without a line end", "; c", "S", "k", "v", "; c\n\n[S]\nk=v\n"},
      {"new section in CRLF", "[A]\r\nk=1\r\n", "S", "k", "v", "[A]\r\nk=1\r\n\r\n[S]\r\nk=v\r\n"},
      {"caller's names and value lose their blanks", "", " S ", " k ", " v ", "[S]\nk=v\n"},
      {"a value with blanks around it rewritten changes nothing", "[S]\nk= v\n", "S", "k", " v ",
       "[S]\nk= v\n"},
  };
  for (const WriteCase& c : cases) {
    // The names and the value are checked as the caller gives them, blanks included, so " S " must
    // be accepted here and lose its blanks in the written text.
    EXPECT_TRUE(CheckProfileEntry(c.section, c.key, c.value).ok()) << c.what;
    EXPECT_EQ(WithProfileValue(c.text, c.section, c.key, c.value), c.expected) << c.what;
  }
}

TEST(ProfileTextTest, AWrittenValueReadsBack) {
  // The texts lead to different changes: a new section in an empty text, after another section and
  // after a header without a line end, a new key among CRLF lines, and a replaced value. In the
  // CRLF text the value must come back without the carriage return.
  const std::string texts[] = {"", "[A]\nk=1\n", "[S]\r\nx=1\r\n", "[s]\nK=old", ";\n[B]"};
  for (const std::string& text : texts) {
    const std::string written = WithProfileValue(text, "S", "K", "a value");
    // The names were written in capitals and are looked up in small letters, so the value has to
    // be found whichever spelling the text kept.
    EXPECT_EQ(FindProfileValue(written, "s", "k"), "a value") << text;
  }
}

struct EntryCase {
  const char* what;
  std::string section, key, value;
};

TEST(ProfileTextTest, RefusesEntriesThatWouldReadBackAsSomethingElse) {
  // Written as they are, these entries would change meaning. The key "a=b" with value "v" gives
  // the line "a=b=v", which reads as key "a" with value "b=v", and ";k" gives a comment line. A
  // value with a line end could start a section of its own, as "[T]" does here. A section of
  // blanks counts as empty, since names lose their blanks.
  const EntryCase cases[] = {
      {"empty section", "", "k", "v"},
      {"blank section", " \t", "k", "v"},
      {"bracket in section", "a]b", "k", "v"},
      {"line end in section", "a\nb", "k", "v"},
      {"empty key", "S", "", "v"},
      {"equals in key", "S", "a=b", "v"},
      {"comment key", "S", ";k", "v"},
      {"header key", "S", "[k", "v"},
      {"carriage return in key", "S", "k\r", "v"},
      {"line end in value", "S", "k", "v\n[T]\nk=evil"},
      {"carriage return in value", "S", "k", "a\rb"},
      {"zero byte in value", "S", "k", std::string("a\0b", 3)},
      {"zero byte in key", "S", std::string("k\0", 2), "v"},
  };
  for (const EntryCase& c : cases) {
    const Status status = CheckProfileEntry(c.section, c.key, c.value);
    EXPECT_FALSE(status.ok()) << c.what;
    // The disk tests expect the same EINVAL from a whole write with a line end in its value or
    // with an empty key, so both levels must agree on this cause.
    EXPECT_EQ(status.cause(), EINVAL) << c.what;
    EXPECT_FALSE(status.message().empty()) << c.what;
  }
}

}  // namespace
}  // namespace vellix
