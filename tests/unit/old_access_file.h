// A settings file of the program's old release: an Access (Jet 4) database. Its first page starts
// with 00 01 00 00, the signature "Standard Jet DB" and the version byte at 0x14; the rest of the
// page is scrambled in a real file, zeros here.
#pragma once

#include <string>

namespace test {

inline std::string OldAccessFile() {
  std::string page(4096, '\0');
  page[1] = '\x01';
  page.replace(4, 15, "Standard Jet DB");
  page[0x14] = '\x01';
  return page;
}

}  // namespace test
