// The reader of a terminal's answers to plomet's queries, on bytes from outside: what comes
// back from a terminal is whatever the terminal and the user typing at it sent.
// - Any bytes, whole and cut in pieces the input chooses: the same typed bytes and the same
//   abilities both ways, the typed bytes in the order they came and none made up, and bytes
//   without an ESC all typed.
// - The three answers among keys a user types meanwhile (characters, and keys that send escape
//   sequences), cut in pieces the input chooses: the abilities the answers say, and the typed
//   keys back exactly.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "graphics/window/terminal/abilities.h"

namespace {

using graphics::terminal::abilities;
using graphics::terminal::answers;

struct read_back {
  std::string typed;
  abilities said;
  bool complete = false;
};

read_back read_in_pieces(std::string_view bytes, const std::vector<std::size_t>& pieces) {
  answers reader;
  read_back r;
  std::size_t at = 0;
  for (std::size_t k = 0; at < bytes.size(); k = (k + 1) % pieces.size()) {
    const std::size_t n = std::min(pieces[k], bytes.size() - at);
    reader.take(bytes.substr(at, n), r.typed);
    at += n;
  }
  reader.finish(r.typed);
  r.said = reader.said();
  r.complete = reader.complete();
  return r;
}

bool same(const abilities& a, const abilities& b) {
  return a.sixel == b.sixel && a.kitty == b.kitty && a.width == b.width && a.height == b.height;
}

// True when `part` is `whole` with bytes left out, and nothing added or reordered.
bool is_subsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (const char c : whole)
    if (at < part.size() && part[at] == c) ++at;
  return at == part.size();
}

void any_bytes(FuzzedDataProvider& in) {
  std::vector<std::size_t> pieces(in.ConsumeIntegralInRange<std::size_t>(1, 8));
  for (std::size_t& p : pieces) p = in.ConsumeIntegralInRange<std::size_t>(1, 300);
  const std::string bytes = in.ConsumeRemainingBytesAsString();
  const read_back whole = read_in_pieces(bytes, {bytes.size() + 1});
  const read_back cut = read_in_pieces(bytes, pieces);
  if (whole.typed != cut.typed || !same(whole.said, cut.said) || whole.complete != cut.complete) std::abort();
  if (!is_subsequence(whole.typed, bytes)) std::abort();
  if (bytes.find('\x1b') == std::string::npos && whole.typed != bytes) std::abort();
}

// What a user may type while the answers come: characters, and keys that send escape sequences
// of their own. No character is ESC, '[' or '_', so that no key and the characters after it
// make up an answer or the start of one.
std::string typed_token(FuzzedDataProvider& in) {
  // Keys, and sequences that break off (on a byte that no control sequence has, or an ESC in
  // a command): each is typed back as it came.
  static const std::string keys[] = {"\x1b",        "\x1b[A",      "\x1b[1;5C",     "\x1bOP",     "\x1b[200~",
                                     "\x1bx",        "\x1b[\x01",   "\x1b[1;\x7f",   "\x1b[2\x1b", "\x1b_G\x1bx"};
  if (in.ConsumeIntegralInRange(0, 3) == 0)
    return keys[in.ConsumeIntegralInRange<std::size_t>(0, std::size(keys) - 1)];
  char c = in.ConsumeIntegral<char>();
  if (c == '\x1b' || c == '[' || c == '_') c = 'a';
  return std::string(1, c);
}

void answers_among_typed_keys(FuzzedDataProvider& in) {
  const bool sixel = in.ConsumeBool(), kitty = in.ConsumeBool();
  const int height = in.ConsumeIntegralInRange(1, 99999), width = in.ConsumeIntegralInRange(1, 99999);
  // In the order a terminal sends them, with what the user typed before, between and after.
  const std::string sent[] = {kitty ? "\x1b_Gi=31;OK\x1b\\" : "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\",
                              "\x1b[4;" + std::to_string(height) + ";" + std::to_string(width) + "t",
                              sixel ? "\x1b[?62;4;22c" : "\x1b[?62;22c", ""};
  std::string bytes, typed;
  for (const std::string& answer : sent) {
    for (int n = in.ConsumeIntegralInRange(0, 8); n > 0; --n) {
      const std::string token = typed_token(in);
      typed += token;
      bytes += token;
    }
    bytes += answer;
  }
  std::vector<std::size_t> pieces(in.ConsumeIntegralInRange<std::size_t>(1, 8));
  for (std::size_t& p : pieces) p = in.ConsumeIntegralInRange<std::size_t>(1, 40);
  const read_back r = read_in_pieces(bytes, pieces);
  if (r.typed != typed || !r.complete) std::abort();
  if (r.said.sixel != sixel || r.said.kitty != kitty || r.said.width != width || r.said.height != height)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool())
    any_bytes(in);
  else
    answers_among_typed_keys(in);
  return 0;
}
