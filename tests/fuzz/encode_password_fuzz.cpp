// EncodePassword on any bytes a password box can hand it (Chinese, symbols, emoji, and bytes that
// are not UTF-8): it never faults, gives the same text every time, and keeps what its header says.
// The input is cut into characters by the C library's UTF-8 decoder (iconv), not by the encoder's.
#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "require.h"
#include "store/encode_password.h"

namespace {

using fuzz::Require;

// The characters of `text`: each one's bytes, or a single byte that begins no valid UTF-8 character.
struct Character {
  std::string_view bytes;
  bool valid;
};

std::vector<Character> Characters(std::string_view text) {
  static const iconv_t decoder = iconv_open("UTF-32LE", "UTF-8");
  Require(decoder != reinterpret_cast<iconv_t>(-1), "no UTF-8 decoder");
  std::vector<Character> characters;
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  while (in_left > 0) {
    char out[4];  // room for exactly one character
    char* out_next = out;
    std::size_t out_left = sizeof out;
    const char* start = in;
    const std::size_t result = iconv(decoder, &in, &in_left, &out_next, &out_left);
    if (out_left == 0) {
      characters.push_back({{start, static_cast<std::size_t>(in - start)}, true});
    } else {
      Require(result == static_cast<std::size_t>(-1) && (errno == EILSEQ || errno == EINVAL), "decoder failed");
      characters.push_back({{start, 1}, false});
      ++in;
      --in_left;
    }
  }
  return characters;
}

// The codes of an encoded text, checking its form on the way: a code below 128 is that ASCII
// character, any other code u is U+F0000 + u in four UTF-8 bytes.
std::vector<std::uint16_t> Codes(std::string_view encoded) {
  std::vector<std::uint16_t> codes;
  for (std::size_t i = 0; i < encoded.size();) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(encoded[i + k]); };
    if (byte(0) < 0x80) {
      codes.push_back(byte(0));
      ++i;
      continue;
    }
    Require(i + 4 <= encoded.size() && byte(0) == 0xF3 && (byte(1) & 0xF0) == 0xB0 && (byte(2) & 0xC0) == 0x80 &&
            (byte(3) & 0xC0) == 0x80,
            "a code above 127 is not U+F0000 + code in UTF-8");
    const auto code = static_cast<std::uint16_t>((byte(1) & 0x0F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F));
    Require(code >= 0x80, "a code below 128 in four bytes");  // distinct codes, distinct texts
    codes.push_back(code);
    i += 4;
  }
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view typed(reinterpret_cast<const char*>(data), size);
  const std::string encoded = store::EncodePassword(typed);
  Require(store::EncodePassword(typed) == encoded, "two calls differ");

  // One code per character, invalid bytes each counting as one.
  const std::vector<Character> characters = Characters(typed);
  const std::vector<std::uint16_t> codes = Codes(encoded);
  Require(codes.size() == characters.size(), "not one code per character");

  // A byte that is not UTF-8 counts as '?'.
  std::string repaired;
  for (const Character& c : characters) repaired += c.valid ? c.bytes : "?";
  Require(store::EncodePassword(repaired) == encoded, "a byte that is not UTF-8 does not count as '?'");

  // Each code depends only on its character and its position: the first characters alone encode
  // to the first codes.
  if (!characters.empty()) {
    const std::size_t count = data[0] % (characters.size() + 1);
    const std::size_t bytes = count == characters.size() ? size : characters[count].bytes.data() - typed.data();
    Require(Codes(store::EncodePassword(typed.substr(0, bytes))) ==
            std::vector<std::uint16_t>(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(count)),
            "the first characters do not encode to the first codes");
  }
  return 0;
}
