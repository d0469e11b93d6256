// The floor of `vellix --version`: a program that links libvellixdb alone and prints the line
// vellix prints, with the library's version. Starting it is what any host of the library pays
// before its first call (the loader, the library and what it needs, the C++ runtime's streams).
#include <iostream>

#include "vellixdb/vellixdb.h"

int main() {
  std::cout << "vellix " << VX_VERSION << " (libvellixdb " << VxVersion() << ")\n";
  return std::cout.flush() ? 0 : 1;
}
