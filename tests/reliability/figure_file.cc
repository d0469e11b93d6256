// Writing a test's figures into the build folder.
#include "figure_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vellix {

FigureFile::~FigureFile() {
  const std::filesystem::path folder = VX_RELIABILITY_RESULTS_DIR;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::filesystem::path path = folder / (name + ".txt");
  // The figures go to a side file in the same folder, so the rename below stays within one
  // directory.
  const std::filesystem::path fresh = folder / (name + ".txt.new");
  {
    std::ofstream out(fresh, std::ios::trunc);
    for (const auto& [figure, value] : figures) out << figure << ' ' << value << '\n';
    if (!out.good()) return;
  }
  // The block above has ended, so the stream is closed before its file is renamed; the error_code
  // overload reports failure without throwing from the destructor.
  std::filesystem::rename(fresh, path, ignored);
}

}  // namespace vellix
