// Text in and out of the driver: UTF-16 inside, UTF-8 on the pipe to the shell scripts.
#pragma once

#include <string>
#include <string_view>

namespace vdrive {

std::string toUtf8(std::wstring_view text);

// One line of output, as the scripts read it: backslash, tab, CR and LF are written as \\ \t \r \n,
// so every value stays on its line and `printf %b` restores it exactly.
std::wstring escaped(std::wstring_view text);

// "key=value" with the value escaped.
void field(std::wstring_view key, std::wstring_view value);
void field(std::wstring_view key, long long value);

void out(std::wstring_view line);   // stdout, one line
void fail(std::wstring_view line);  // stderr, one line

}  // namespace vdrive
