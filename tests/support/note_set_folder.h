// NoteSetFolder: a notes folder and a host configuration file that names it, in a fresh scratch
// folder, and the small conversions a host test makes between texts and result blocks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/scratch_folder.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

class NoteSetFolder {
 public:
  // The configuration holds a comment and a section of the host's own, which every rewrite must
  // keep, the notes folder, and an empty list.
  NoteSetFolder() {
    std::filesystem::create_directory(NotesDir());
    WriteConfig("");
  }

  std::string ConfigPath() const { return scratch.Path("host.ini"); }
  std::string NotesDir() const { return scratch.Path("notes"); }
  std::string NotePath(std::string_view name) const { return NotesDir() + "/" + std::string(name); }
  const ScratchFolder& Scratch() const { return scratch; }

  // Rewrites the configuration file with this "NotesToView" value.
  void WriteConfig(std::string_view notesToView) const {
    WriteFile(ConfigPath(), HostLines() + "[Path]\nNotes=" + NotesDir() +
                                "\n\n[Annotation Files]\nNotesToView=" + std::string(notesToView) +
                                "\n");
  }
  std::string ConfigText() const { return ReadFile(ConfigPath()); }
  // The lines of the host's own that lie before the notes sections.
  static std::string HostLines() { return "; the host's settings\n[Window]\nWidth=640\n\n"; }

 private:
  ScratchFolder scratch;
};

// The zero-terminated text in a result block, which is then freed; "<no block>" for handle 0.
inline std::string TakeBlockText(VxHandle block) {
  if (block == 0) return "<no block>";
  const auto* bytes = static_cast<const char*>(VxGlobalLock(block));
  std::string text = bytes == nullptr ? "<not lockable>"
                                      : std::string(bytes, ::strnlen(bytes, VxGlobalSize(block)));
  VxGlobalUnlock(block);
  EXPECT_EQ(VxGlobalFree(block), 0) << "a result block must be unlocked and freeable";
  return text;
}

// A new block holding text and its terminating zero, as a host hands one to the library.
inline VxHandle MakeTextBlock(std::string_view text) {
  const VxHandle block =
      VxGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<uint32_t>(text.size() + 1));
  auto* bytes = static_cast<char*>(VxGlobalLock(block));
  if (bytes != nullptr) std::memcpy(bytes, text.data(), text.size());
  VxGlobalUnlock(block);
  return block;
}

// GETNOTE's text for a request, "<no block>" when it returns none.
inline std::string NoteText(const std::string& request) {
  uint16_t zero = 7, flag = 7;
  return TakeBlockText(GETNOTE(request.c_str(), &zero, &flag));
}

}  // namespace vellix
