// What plomet's console on the surface costs for text that scrolls far: line feeds and spaces
// by the million, in writes of the size the reader hands on (4 KiB) and in one write.
#include <string>

#include <benchmark/benchmark.h>

#include "graphics/picture/font.h"
#include "graphics/picture/surface.h"
#include "graphics/picture/surface_console.h"

namespace {

graphics::surface picture;

void write_in_pieces(benchmark::State& state, char byte) {
  const std::string text(1 << 20, byte);
  const std::size_t piece = static_cast<std::size_t>(state.range(0));
  graphics::surface_console t(picture, graphics::find_console_font());
  for (auto _ : state)
    for (std::size_t at = 0; at < text.size(); at += piece) t.write(std::string_view(text).substr(at, piece));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

// A mebibyte of empty lines.
void BM_line_feeds(benchmark::State& state) { write_in_pieces(state, '\n'); }
BENCHMARK(BM_line_feeds)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A mebibyte of spaces: 13,108 full rows of blank glyphs.
void BM_spaces(benchmark::State& state) { write_in_pieces(state, ' '); }
BENCHMARK(BM_spaces)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
