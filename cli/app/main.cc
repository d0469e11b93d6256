// vellix: the command-line host of libvellixdb.so.
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

#include "app/vellix_app.h"
#include "process/standard_descriptors.h"

int main(int argc, char** argv) {
  using namespace vellix::cli;
  TakeStandardDescriptors();
  // Every file vellix and the library make (note files and their journals, unsaved texts, the
  // configuration) is the user's alone, as the folders they are in are.
  ::umask(077);
  // /dev/null in place of a closed standard output would take every byte: output fails as it
  // would have.
  if (StandardDescriptorWasClosed(STDOUT_FILENO)) std::cout.setstate(std::ios::badbit);
  VellixApp vellix;
  return static_cast<int>(vellix.Run(argc, argv, CommandStreams{std::cout, std::cerr}));
}
