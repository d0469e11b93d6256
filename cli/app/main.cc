// vellix: the command-line host of libvellixdb.so.
#include <iostream>

#include "app/vellix_app.h"

int main(int argc, char** argv) {
  using namespace vellix::cli;
  VellixApp vellix;
  return static_cast<int>(vellix.Run(argc, argv, CommandStreams{std::cout, std::cerr}));
}
