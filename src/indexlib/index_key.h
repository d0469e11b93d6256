// The one key encoding: how the key bytes callers hand over become the integers the tables store,
// and back.
#pragma once

#include <algorithm>
#include <array>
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

// The low 32 bits of value, little-endian: the bytes a caller hands over for a note key, a verse
// key (the upper two bytes then 0) or an entry's 4 data bytes.
inline std::array<unsigned char, 4> KeyBytes(std::uint32_t value) noexcept {
  return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
          static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// KeyBytes(value) into out[0..3].
inline void StoreKeyBytes(std::uint32_t value, unsigned char (&out)[4]) noexcept {
  const std::array<unsigned char, 4> bytes = KeyBytes(value);
  std::copy(bytes.begin(), bytes.end(), out);
}

}  // namespace vellix
