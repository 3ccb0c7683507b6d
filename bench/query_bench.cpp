// SPDX-License-Identifier: GPL-3.0-or-later
// Times the queries on a finished database file, in this process.
//
//   query_bench analyze [DIR] [RUNS]     one analysis, the file mapped (as
//                                        analyze and solve read it) against
//                                        the file packed into the five-bit
//                                        store (as the window reads it); each
//                                        run opens the file anew
//   query_bench batch [DIR] [COUNT]      analyze --batch on COUNT positions
//                                        (default 100000) drawn with a fixed
//                                        seed, the answers thrown away; the
//                                        mapping of the file timed apart
//
// DIR holds Зорвентала.dat (default: the current directory). Run it twice:
// the first run may read the file from disk.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/cli.h"
#include "board/position_index.h"
#include "database/analysis.h"
#include "database/mapped_store.h"
#include "database/stores.h"
#include "timing.h"

namespace zv {
namespace {

// The placement of the example in the README, at distance 3.
constexpr int32_t ExampleIndex = 47858;

int BenchAnalyze(const std::filesystem::path& dir, int runs) {
  const std::filesystem::path file = DatabasePath(dir);
  TPosition p;
  UnrankPosition(ExampleIndex, p);

  std::vector<double> mapped, packed;
  int checksum = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    MappedStore store;
    if (!store.Open(file).Clean()) {
      std::fprintf(stderr, "cannot open %s as a complete database\n", file.c_str());
      return 1;
    }
    checksum += AnalyzePosition(p, store).distance;
    mapped.push_back(MillisecondsSince(start));
  }
  for (int run = 0; run < std::max(1, runs / 10); ++run) {
    const auto start = Clock::now();
    auto huf = std::make_unique<THuf>();
    if (!huf->LoadFromFile(file).Clean()) return 1;
    checksum += AnalyzePosition(p, huf.get()).distance;
    packed.push_back(MillisecondsSince(start));
  }
  const double m = Median(mapped), k = Median(packed);
  std::printf("one analysis, the file opened each time (median):\n");
  std::printf("  mapped file      %9.3f ms  (%zu runs)\n", m, mapped.size());
  std::printf("  packed store     %9.3f ms  (%zu runs)\n", k, packed.size());
  std::printf("  packed / mapped  %9.0f x   (checksum %d)\n", k / m, checksum);
  return 0;
}

// Counts what is written and drops it, so that the output costs only its making.
class CountingBuffer : public std::streambuf {
 public:
  std::size_t Count() const { return count_; }

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count_ += static_cast<std::size_t>(n);
    return n;
  }
  int_type overflow(int_type ch) override {
    if (ch != traits_type::eof()) ++count_;
    return ch;
  }

 private:
  std::size_t count_ = 0;
};

int BenchBatch(const std::filesystem::path& dir, int count) {
  std::mt19937_64 generator(20261216);
  std::string input;
  for (int k = 0; k < count; ++k) {
    input += std::to_string(generator() % static_cast<uint64_t>(PositionCount));
    input += '\n';
  }

  // What the batch pays before its first answer: mapping every cached page.
  const auto mapStart = Clock::now();
  {
    MappedStore store;
    if (!store.Open(DatabasePath(dir), MappedFile::Access::Everything).Clean()) {
      std::fprintf(stderr, "cannot open %s as a complete database\n", DatabasePath(dir).c_str());
      return 1;
    }
  }
  const double mapping = MillisecondsSince(mapStart);

  std::istringstream in(input);
  CountingBuffer sink;
  std::ostream out(&sink);
  std::ostringstream err;
  const auto start = Clock::now();
  const int status = RunCli({"analyze", "--batch", "--dir", dir.string()}, in, out, err);
  const double total = MillisecondsSince(start);
  if (status != ExitOk) {
    std::fprintf(stderr, "analyze --batch failed (%d): %s", status, err.str().c_str());
    return 1;
  }
  std::printf("analyze --batch, %d positions (seed 20261216), %zu bytes of JSON Lines:\n", count, sink.Count());
  std::printf("  whole batch      %9.1f ms\n", total);
  std::printf("  of it mapping    %9.1f ms  (measured apart)\n", mapping);
  std::printf("  positions / s    %9.0f      (%.0f without the mapping)\n", count / total * 1000,
              count / std::max(total - mapping, 1e-3) * 1000);
  return 0;
}

int Usage() {
  std::fprintf(stderr, "usage: query_bench analyze [DIR] [RUNS] | query_bench batch [DIR] [COUNT]\n");
  return 2;
}

}  // namespace
}  // namespace zv

int main(int argc, char** argv) {
  if (argc < 2) return zv::Usage();
  const std::string what = argv[1];
  const std::filesystem::path dir = argc > 2 ? argv[2] : ".";
  const int number = argc > 3 ? std::atoi(argv[3]) : 0;
  if (what == "analyze") return zv::BenchAnalyze(dir, number > 0 ? number : 100);
  if (what == "batch") return zv::BenchBatch(dir, number > 0 ? number : 100000);
  return zv::Usage();
}
