// ScratchFolder: a fresh temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace vellix {

// Makes a uniquely named directory on construction and deletes the tree on destruction, while the
// free functions below write and read whole files in binary, so bytes compare exactly.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellix-test-XXXXXX");
    // mkdtemp overwrites the six X's in place, so the buffer must be writable and `folder` is
    // copied only afterwards. ADD_FAILURE marks the test failed without returning, which a
    // constructor needs.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a scratch folder";
    folder = pattern;
  }
  ~ScratchFolder() {
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor, which would terminate the test process.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  // A copy would delete the same folder a second time, while the other object still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return folder; }
  std::string Path(std::string_view name) const { return folder + "/" + std::string(name); }

  // The names of the folder's entries, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no specified order, so sorting lets tests compare
    // against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string folder;
};

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A fatal assertion returns from this function only; the calling test runs on unless it checks
  // for the failure.
  ASSERT_TRUE(out.good()) << path;
}

inline std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as "", the same as an empty one.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vellix
