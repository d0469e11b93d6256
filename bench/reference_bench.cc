// Parsing, formatting and verse decoding, each beside the floor of one plain pass over the same
// bytes that reads their digits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "reference_corpus.h"
#include "scripture/versification.h"
#include "vellixdb/vellixdb.h"

namespace vellix::bench {
namespace {

const std::vector<std::string>& Corpus() {
  static const std::vector<std::string> corpus = ReferenceCorpus(10000);
  return corpus;
}

// The floor: every byte of every reference looked at once, digits gathered into numbers.
unsigned DigitPass(const std::vector<std::string>& corpus) {
  unsigned sum = 0;
  for (const std::string& text : corpus) {
    unsigned number = 0;
    for (const char* p = text.c_str(); *p != '\0'; ++p) {
      const unsigned digit = static_cast<unsigned char>(*p) - '0';
      if (digit < 10) {
        number = number * 10 + digit;
      } else {
        sum += number;
        number = 0;
      }
    }
    sum += number;
  }
  return sum;
}

// The floor in nanoseconds per reference, the best of several timed passes, so every workload can
// report its ratio to it from the same run.
double FloorNanosPerReference() {
  static const double floor = [] {
    double best = 1e30;
    for (int round = 0; round < 200; ++round) {
      const auto begin = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(DigitPass(Corpus()));
      const std::chrono::duration<double, std::nano> spent =
          std::chrono::steady_clock::now() - begin;
      best = std::min(best, spent.count() / static_cast<double>(Corpus().size()));
    }
    return best;
  }();
  return floor;
}

// Runs `pass` over the corpus for every iteration and reports the cost per reference and its ratio
// to the floor.
template <typename Pass>
void RunPerReference(benchmark::State& state, Pass pass) {
  const double floor = FloorNanosPerReference();
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) pass(Corpus());
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - begin;
  const auto references = static_cast<double>(state.iterations()) * Corpus().size();
  const double perReference = spent.count() / references;
  state.SetItemsProcessed(static_cast<std::int64_t>(references));
  state.counters["ns_per_ref"] = perReference;
  state.counters["floor_ns_per_ref"] = floor;
  state.counters["x_floor"] = perReference / floor;
}

void BM_DigitPassFloor(benchmark::State& state) {
  RunPerReference(state, [](const auto& corpus) { benchmark::DoNotOptimize(DigitPass(corpus)); });
}
BENCHMARK(BM_DigitPassFloor);

void BM_ParseReferences(benchmark::State& state) {
  RunPerReference(state, [](const auto& corpus) {
    for (const std::string& text : corpus) {
      uint16_t book, startChapter, startVerse, endChapter, endVerse;
      benchmark::DoNotOptimize(GET_RANGE_VALUES(text.c_str(), &book, &startChapter, &startVerse,
                                                &endChapter, &endVerse));
      benchmark::DoNotOptimize(book);
    }
  });
}
BENCHMARK(BM_ParseReferences);

void BM_FormatReferences(benchmark::State& state) {
  const auto width = static_cast<uint16_t>(state.range(0));
  RunPerReference(state, [width](const auto& corpus) {
    char out[300];
    for (const std::string& text : corpus) {
      std::memset(out, 0, width + 1u);
      GET_RANGE_ABBREV(out, width, text.c_str());
      benchmark::DoNotOptimize(out[0]);
    }
  });
}
BENCHMARK(BM_FormatReferences)->Arg(255)->Arg(20);

void BM_DecodeEveryVerse(benchmark::State& state) {
  const Versification& v = TheVersification();
  for (auto _ : state) {
    for (VerseIndex index = 1; index <= 31103; ++index) benchmark::DoNotOptimize(v.Decode(index));
  }
  state.SetItemsProcessed(state.iterations() * 31103);
}
BENCHMARK(BM_DecodeEveryVerse);

}  // namespace
}  // namespace vellix::bench
