// EncodePassword: the form in which the unlock password is kept in field 密码. An encoded value is
// only ever compared, exactly, with another output of this function.
#pragma once

#include <string>
#include <string_view>

namespace store {

// Encodes `typed` (UTF-8) character by character; character i (counted from 1, one per Unicode code
// point) with code d gives the code
//   r = (d + 105) / (d - 23) + d / i + i * (d - 50)   for the digits 1 3 5 7 9,
//   r = (d + 102) / (d - 13) + d / i + i * (d - 47)   for every other character,
// with integer division truncating toward zero. For single-byte text this is the classic routine
// exactly ("3AB" gives "9GR"); beyond it these choices hold:
//  - d is the character's code page 936 code (GBK as Windows has it, 0x80 being the euro sign), taken
//    from a table compiled in, so the machine's own code page plays no part: ASCII as is, a double-byte
//    character as lead byte * 256 + trail byte read as signed 16-bit. A character that code page lacks
//    (an emoji, say), and a byte that is not UTF-8, counts as '?' (63), as the system's conversion does.
//  - the arithmetic is exact and r keeps its low 16 bits; a division by zero (d = 13, a carriage
//    return) gives the quotient 0.
//  - a code r below 128 becomes that ASCII character, NUL included: nothing is cut at a zero, so
//    "password." (whose '.' gives 0) never matches "password". Any other code u (r as unsigned 16-bit)
//    becomes the private-use character U+F0000 + u, so distinct codes always give distinct text.
std::string EncodePassword(std::string_view typed);

}  // namespace store
