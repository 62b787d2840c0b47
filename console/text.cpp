#include "text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include "number_format.h"
#include "printable.h"
#include "process.h"
#include "transcript.h"

namespace console {
namespace {

// ---- code page 866 out ---------------------------------------------------------------------

// `cp866` converted by `cd`, with a question mark for each letter the character set lacks, and
// whatever ends a shift state at the end.
std::string converted(iconv_t cd, std::string_view cp866) {
  std::string result;
  char out[1024];
  char* in = const_cast<char*>(cp866.data());
  std::size_t in_left = cp866.size();
  for (bool done = false; !done;) {
    char* o = out;
    std::size_t out_left = sizeof out;
    const std::size_t r = in_left > 0 ? iconv(cd, &in, &in_left, &o, &out_left) : iconv(cd, nullptr, nullptr, &o, &out_left);
    const int e = errno;
    result.append(out, static_cast<std::size_t>(o - out));
    if (r != static_cast<std::size_t>(-1)) {
      done = in_left == 0 && o == out;  // the shift state reset too
    } else if (e == EILSEQ || e == EINVAL) {
      result += '?';
      ++in;
      --in_left;
    } else if (e != E2BIG) {
      done = true;
    }
  }
  return result;
}

struct output {
  std::string codeset;               // "" while the bytes go out as they are
  iconv_t converter = no_converter;  // from code page 866 to it
  bool utf8 = false;
};

output out;

bool is_utf8(const std::string& codeset) {
  return strcasecmp(codeset.c_str(), "UTF-8") == 0 || strcasecmp(codeset.c_str(), "UTF8") == 0;
}

// ---- the output's character set ------------------------------------------------------------

// The character set named in a locale's name ("en_US.UTF-8" -> "UTF-8"), from the variables
// that set LC_CTYPE, in their order; empty when the name gives none.
std::string codeset_in_locale_name() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = std::getenv(variable);
    if (!name || !*name) continue;
    std::string n = name;
    std::size_t dot = n.find('.');
    if (dot == std::string::npos) return {};
    return n.substr(dot + 1, n.find('@', dot) - dot - 1);
  }
  return {};
}

// ---- what was typed, back to code page 866 -------------------------------------------------

// Unicode to code page 866, for its upper half (the lower half is ASCII); '?' where it has no
// such character.
unsigned char cp866_for(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  static const auto upper_half = [] {
    std::array<std::pair<char32_t, unsigned char>, 128> t{};
    decoder cp866("CP866");
    for (int b = 0x80; b < 0x100; ++b) {
      const char byte = static_cast<char>(b);
      const decoded d = cp866.first(std::string_view(&byte, 1));
      t[b - 0x80] = {d.what == decoded::character ? d.code : 0, static_cast<unsigned char>(b)};
    }
    std::sort(t.begin(), t.end());
    return t;
  }();
  const auto at = std::lower_bound(upper_half.begin(), upper_half.end(), std::pair<char32_t, unsigned char>{c, 0});
  return at != upper_half.end() && at->first == c ? at->second : '?';
}

}  // namespace

std::string choose_output_codeset() {
  std::string codeset;
  const char* loaded = std::setlocale(LC_CTYPE, "");
  const bool c_locale = loaded && (std::strcmp(loaded, "C") == 0 || std::strcmp(loaded, "POSIX") == 0);
  if (c_locale)
    codeset = "";  // plain ASCII, which says nothing of the terminal's own
  else if (loaded)
    codeset = nl_langinfo(CODESET);
  else
    codeset = codeset_in_locale_name();
  if (codeset.empty()) return isatty(STDOUT_FILENO) ? "UTF-8" : "";
  // Taken only when the programs' texts can be shown in it; the rest as an unknown name.
  return shown_on_terminals(codeset.c_str()) ? codeset : "";
}

bool shown_on_terminals(const char* codeset) {
  const iconv_t cd = iconv_open(codeset, "CP866");
  if (cd == no_converter) return false;
  std::string ascii = "\n";
  for (char c = ' '; c < 0x7f; ++c) ascii += c;
  bool shown = converted(cd, ascii) == ascii;
  for (int b = 0x80; shown && b < 0x100; ++b) {
    const char letter = static_cast<char>(b);
    for (const char c : converted(cd, std::string_view(&letter, 1)))
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) shown = false;
  }
  iconv_close(cd);
  return shown;
}

void use_output_codeset(const std::string& codeset) {
  if (out.converter != no_converter) iconv_close(out.converter);
  out.codeset = codeset;
  out.utf8 = is_utf8(codeset);
  out.converter = codeset.empty() ? no_converter : iconv_open(codeset.c_str(), "CP866");
  if (out.converter == no_converter) out.codeset.clear();
}

const std::string& output_codeset() { return out.codeset; }

bool utf8_output() { return out.utf8; }

void put(std::string_view cp866) {
  if (out.converter == no_converter) {
    std::fwrite(cp866.data(), 1, cp866.size(), stdout);
  } else {
    const std::string text = converted(out.converter, cp866);
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  transcript::add_written(cp866);
}

void put(float value) { put(format_number(value)); }

void put_bytes(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  flush_output();
}

std::string from_outside(std::string_view bytes, std::size_t at_most) {
  return printable(bytes, out.codeset.c_str(), at_most);
}

typed_text::typed_text(std::string codeset) : as_they_are_(codeset.empty()), characters_(codeset.c_str()) {}

std::string_view typed_text::to_cp866(std::string_view typed) {
  if (as_they_are_) return typed;
  bytes_ += typed;
  cp866_.clear();
  std::size_t at = 0;
  while (at < bytes_.size()) {
    // ASCII, in every character set taken for the output, as it is.
    const auto other = std::find_if(bytes_.begin() + static_cast<std::ptrdiff_t>(at), bytes_.end(),
                                    [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
    const std::size_t ascii_end = static_cast<std::size_t>(other - bytes_.begin());
    cp866_.append(bytes_, at, ascii_end - at);
    at = ascii_end;
    if (at == bytes_.size()) break;
    const decoded d = characters_.first(std::string_view(bytes_).substr(at));
    if (d.what == decoded::cut_short) break;  // the rest comes with the next piece
    cp866_ += static_cast<char>(d.what == decoded::character ? cp866_for(d.code) : '?');
    at += d.what == decoded::character ? d.size : 1;
  }
  bytes_.erase(0, at);
  return cp866_;
}

}  // namespace console
