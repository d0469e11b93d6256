// FigureFile: what a reliability test measured (kills survived, injection points reached, calls
// made), written to a file of its own in the build folder, where scripts/reliability-report finds
// it and renders it into docs/reliability.md.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vellix {

// How it works: the figures are kept in memory and written when the object goes, as lines
// "<figure> <value>" in sorted order, to reliability-results/<name>.txt of the build folder (a
// new file beside it, then renamed over it, so the report never reads half a file). Each test
// writes its own file, so tests that CTest runs at once never share one. A figure set again
// replaces its value; Add adds to it.
class FigureFile {
 public:
  explicit FigureFile(std::string name) : name(std::move(name)) {}
  ~FigureFile();
  FigureFile(const FigureFile&) = delete;
  FigureFile& operator=(const FigureFile&) = delete;

  void Set(std::string_view figure, std::int64_t value) { figures[std::string(figure)] = value; }
  void Add(std::string_view figure, std::int64_t value) { figures[std::string(figure)] += value; }

 private:
  std::string name;
  std::map<std::string, std::int64_t> figures;
};

}  // namespace vellix
