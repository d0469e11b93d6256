// The bytes of the keys and data handed to the index library: a NoteKey as 4 bytes and a verse
// key as 2, little-endian, whatever the machine's byte order.
#pragma once

#include <array>
#include <cstdint>

#include "reftext/note_key.h"

namespace vellix {

inline std::array<unsigned char, 4> NoteKeyBytes(NoteKey key) noexcept {
  return {static_cast<unsigned char>(key), static_cast<unsigned char>(key >> 8),
          static_cast<unsigned char>(key >> 16), static_cast<unsigned char>(key >> 24)};
}

inline NoteKey NoteKeyOfBytes(const unsigned char (&bytes)[4]) noexcept {
  return static_cast<NoteKey>(bytes[0]) | static_cast<NoteKey>(bytes[1]) << 8 |
         static_cast<NoteKey>(bytes[2]) << 16 | static_cast<NoteKey>(bytes[3]) << 24;
}

inline std::array<unsigned char, 2> VerseKeyBytes(VerseIndex verse) noexcept {
  return {static_cast<unsigned char>(verse), static_cast<unsigned char>(verse >> 8)};
}

// The verse in the first two bytes of a key the index library points at.
inline VerseIndex VerseOfKeyBytes(const void* key) noexcept {
  const auto* bytes = static_cast<const unsigned char*>(key);
  return static_cast<VerseIndex>(bytes[0] | bytes[1] << 8);
}

}  // namespace vellix
