// vellix: the command-line host of libvellixdb.so.
#include <unistd.h>

#include <iostream>

#include "app/vellix_app.h"
#include "process/standard_descriptors.h"

int main(int argc, char** argv) {
  using namespace vellix::cli;
  TakeStandardDescriptors();
  // /dev/null in place of a closed standard output would take every byte: output fails as it
  // would have.
  if (StandardDescriptorWasClosed(STDOUT_FILENO)) std::cout.setstate(std::ios::badbit);
  VellixApp vellix;
  return static_cast<int>(vellix.Run(argc, argv, CommandStreams{std::cout, std::cerr}));
}
