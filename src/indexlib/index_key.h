// How the key bytes callers hand over become the integers the tables store, and back.
#pragma once

#include <cstdint>

namespace vellix {

// A note key is 4 bytes read little-endian into an unsigned 32-bit number, so the tables order
// note records by that number and the summary record, key 0, comes first.
inline std::uint32_t NoteKeyValue(const void* key) noexcept {
  const auto* bytes = static_cast<const unsigned char*>(key);
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// A range-table key is the 2-byte verse read little-endian as an unsigned 16-bit number.
inline std::uint16_t VerseKeyValue(const void* key) noexcept {
  const auto* bytes = static_cast<const unsigned char*>(key);
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// Writes the low 32 bits of value into out[0..3], little-endian; for a verse key the upper two
// bytes are then 0.
inline void StoreKeyBytes(std::uint32_t value, unsigned char (&out)[4]) noexcept {
  out[0] = static_cast<unsigned char>(value);
  out[1] = static_cast<unsigned char>(value >> 8);
  out[2] = static_cast<unsigned char>(value >> 16);
  out[3] = static_cast<unsigned char>(value >> 24);
}

}  // namespace vellix
