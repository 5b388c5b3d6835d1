// velmora-mkstore <path>: writes a fresh settings store at <path>, replacing any file there at once.
#include <exception>
#include <iostream>

#include "store/settings_store.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: velmora-mkstore <path of stop.sys>\n";
    return 2;
  }
  try {
    store::CreateFreshStore(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "velmora-mkstore: " << argv[1] << ": " << error.what() << '\n';
    return 1;
  }
  return 0;
}
