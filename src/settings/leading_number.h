// How the run-parameters dialog reads a number out of a minute box.
#pragma once

#include <optional>
#include <string_view>

namespace settings {

// The number `text` begins with, read the way the classic numeric-value function reads it:
//  - blanks, tabs and line feeds are skipped wherever they stand ("1 0" is 10);
//  - a decimal number is an optional sign, digits with at most one ".", and an optional exponent
//    written with E or D and an optional sign ("1.5D2" is 150); "&H" and "&O" start a hexadecimal
//    or octal whole number ("&HFF" is 255);
//  - reading stops at the first character that cannot continue the number ("3分钟" is 3, "1e" is
//    1), and a text that does not begin with a number reads as 0.
// Nothing when the number is too large for a double ("1e400"); one too small reads as 0.
std::optional<double> LeadingNumber(std::string_view text);

}  // namespace settings
