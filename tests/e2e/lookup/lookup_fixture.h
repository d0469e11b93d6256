// What the end-to-end tests of the lookups and the search share: note files made and opened by
// code, notes saved by request, and the query records a host passes.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/notes/note_set_fixture.h"

namespace vellix {

class LookupTestBase : public NoteSetTestBase {
 protected:
  // A note file for each code (named by the code in small letters, so CREATNOTEFILE gives it that
  // code), opened in this order. No box is expected.
  void OpenFiles(std::initializer_list<std::string_view> codes) {
    std::string list;
    for (const std::string_view code : codes) {
      std::string name(code);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      Create(name);
      if (!list.empty()) list += ',';
      list += name;
    }
    OpenList(list);
    ASSERT_TRUE(boxes.boxes.empty());
  }
  // SAVENOTE of code, a blank and the reference.
  static void Save(std::string_view code, std::string_view reference,
                   std::string_view text = "a note") {
    const std::string request = std::string(code) + " " + std::string(reference);
    ASSERT_EQ(SAVENOTE(request.c_str(), std::string(text).c_str()), 1) << request;
  }
  // Saves count notes with text in one batch, one on each verse of the book from its first on, the
  // codes taken in turn; gives the references of the notes, in order ("Psalms 1:1").
  static std::vector<std::string> SaveVerseNotes(std::initializer_list<std::string_view> codes,
                                                 uint16_t book, std::size_t count,
                                                 std::string_view text) {
    std::vector<std::string> references;
    std::vector<std::string> requests;
    for (uint16_t chapter = 1; requests.size() < count && chapter <= NUMOFCHAPTERS(book);
         ++chapter) {
      for (uint16_t verse = 1; verse <= NUMOFVERSES(book, chapter) && requests.size() < count;
           ++verse) {
        const VerseRefRecord record{book, chapter, verse};
        references.emplace_back(GETREFTEXT(&record));
        requests.push_back(std::string(codes.begin()[requests.size() % codes.size()]) + " " +
                           references.back());
      }
    }
    const std::string noteText(text);
    std::vector<VxNoteToSave> batch;
    for (const std::string& request : requests)
      batch.push_back({request.c_str(), noteText.c_str()});
    EXPECT_EQ(VxSaveNotes(batch.data(), static_cast<uint32_t>(batch.size())), count);
    return references;
  }
  static void Delete(std::string_view code, std::string_view reference) {
    const std::string request = std::string(code) + " " + std::string(reference);
    ASSERT_EQ(DELETENOTE(request.c_str()), 1) << request;
  }
};

// The record a host passes; the leading field is never read.
inline NoteQueryRecord Query(uint16_t book, uint16_t chapter, uint16_t verse) {
  return NoteQueryRecord{0xBEEF, book, chapter, verse};
}

// GETNOTELIST's text for a verse.
inline std::string NoteList(uint16_t book, uint16_t chapter, uint16_t verse) {
  const NoteQueryRecord query = Query(book, chapter, verse);
  return TakeBlockText(GETNOTELIST(&query));
}

inline uint16_t IsThereANote(uint16_t book, uint16_t chapter, uint16_t verse, uint16_t flag) {
  const NoteQueryRecord query = Query(book, chapter, verse);
  return ISTHEREANOTE(&query, flag);
}

}  // namespace vellix
