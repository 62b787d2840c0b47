// Every one of the 2^32 float bit patterns through the number format, against the exact
// reference. Opt-in (make exhaustive): it takes minutes on several cores.
// Usage: number_format_sweep [THREADS]
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "console/number_format.h"
#include "fuzz/number_format_reference.h"

int main(int argc, char** argv) {
  // Text that is not a number gives 0 and a negative number wraps to a huge unsigned one, so the
  // range check turns both away.
  const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 6;
  if (threads == 0 || threads > 64) {
    std::fprintf(stderr, "number_format_sweep: THREADS must be 1..64\n");
    return 2;
  }
  std::atomic<std::uint64_t> mismatches{0}, done{0};
  std::mutex print;
  // Worker t takes blocks t, t + threads, t + 2 * threads and so on below 4096: with 6 workers,
  // number 1 takes 1, 7, 13. No block is shared or left out.
  auto sweep = [&](unsigned t) {
    // One per worker, because format() computes in member integers that a second thread would
    // overwrite.
    fuzz::number_format_reference reference;
    // Blocks of 2^20 patterns, dealt out in turn.
    for (std::uint64_t block = t; block < (std::uint64_t{1} << 12); block += threads) {
      for (std::uint64_t i = 0; i < (std::uint64_t{1} << 20); ++i) {
        const auto bits = static_cast<std::uint32_t>(block << 20 | i);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        const std::string got = console::format_number(v), want = reference.format(v);
        // The count rises for every mismatch, but only the first 20 across all workers are
        // printed.
        if (got != want && mismatches++ < 20) {
          std::lock_guard<std::mutex> lock(print);
          std::printf("0x%08x: \"%s\", the reference says \"%s\"\n", bits, got.c_str(), want.c_str());
        }
      }
      // The increment's own result, so each multiple of 256 is seen by exactly one worker.
      const std::uint64_t n = ++done;
      if (n % 256 == 0) {
        std::lock_guard<std::mutex> lock(print);
        std::printf("%llu of 4096 blocks\n", static_cast<unsigned long long>(n));
        std::fflush(stdout);
      }
    }
  };
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) workers.emplace_back(sweep, t);
  for (auto& w : workers) w.join();
  std::printf("%llu of 4294967296 patterns differ\n", static_cast<unsigned long long>(mismatches.load()));
  return mismatches == 0 ? 0 : 1;
}
