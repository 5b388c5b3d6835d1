// UTF-8, the program's text everywhere: decoding, encoding, and counting and cutting by characters.
// Header only, so that the store (built alone for fuzzing) and the window toolkit share it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Whether `byte` begins a character, that is, is no continuation byte (10xxxxxx).
constexpr bool BeginsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// Decodes the character at `pos` and moves past it. A sequence that is not well-formed (a stray
// continuation byte, a lead byte cut short or followed by the wrong bytes, an overlong form, a
// surrogate, a code above U+10FFFF) gives U+FFFD for its first byte alone, and decoding goes on
// at the next byte.
constexpr char32_t Next(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || pos + length > text.size()) {
    ++pos;
    return kReplacement;
  }
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kShortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return c;
}

// Appends the Unicode scalar value `c` in one to four bytes.
inline void Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Text boxes count characters by the bytes that begin one, so that a length never depends on
// whether the text is well-formed: a stray continuation byte goes with the character before it.

// The number of characters in `text`.
constexpr std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (char byte : text) count += BeginsCharacter(byte) ? 1 : 0;
  return count;
}

// The length in bytes of the first `count` characters; all of `text` when it holds no more.
constexpr std::size_t PrefixLength(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (BeginsCharacter(text[i]) && seen++ == count) return i;
  }
  return text.size();
}

// Where the last character begins (what a backspace leaves); 0 for a text without one.
constexpr std::size_t LastCharacterStart(std::string_view text) {
  std::size_t i = text.size();
  while (i > 0 && !BeginsCharacter(text[i - 1])) --i;
  return i > 0 ? i - 1 : 0;
}

}  // namespace utf8
