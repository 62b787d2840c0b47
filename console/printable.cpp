#include "printable.h"

#include <cwchar>
#include <cwctype>

#include <iconv.h>
#include <langinfo.h>

namespace console {
namespace {

// The controls a terminal acts on: C0, DEL and C1.
bool is_control(wchar_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

void escape(std::string& out, unsigned char byte) {
  static const char hex[] = "0123456789abcdef";
  out += "\\x";
  out += hex[byte >> 4];
  out += hex[byte & 15];
}

}  // namespace

std::string printable(std::string_view bytes, locale_t shown_in, std::size_t at_most) {
  std::string out;
  // The encoding's characters one at a time: with room for a single wide character, iconv
  // converts exactly one and says how many bytes it took.
  iconv_t to_wide = iconv_open("WCHAR_T", nl_langinfo_l(CODESET, shown_in));
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (out.size() >= at_most) {
      out += "...";
      break;
    }
    std::size_t used = 0;
    wchar_t c = 0;
    if (to_wide != reinterpret_cast<iconv_t>(-1)) {
      char* in = const_cast<char*>(bytes.data() + at);
      std::size_t in_left = bytes.size() - at;
      char* wide = reinterpret_cast<char*>(&c);
      std::size_t wide_left = sizeof c;
      iconv(to_wide, &in, &in_left, &wide, &wide_left);
      iconv(to_wide, nullptr, nullptr, nullptr, nullptr);  // no shift state carried over
      used = wide_left == 0 ? bytes.size() - at - in_left : 0;
    }
    if (used > 0 && !is_control(c) && iswprint_l(static_cast<wint_t>(c), shown_in)) {
      out.append(bytes.substr(at, used));
    } else {
      if (used == 0) used = 1;  // not a character of the encoding: this byte alone
      for (std::size_t i = 0; i < used; ++i) escape(out, static_cast<unsigned char>(bytes[at + i]));
    }
    at += used;
  }
  if (to_wide != reinterpret_cast<iconv_t>(-1)) iconv_close(to_wide);
  return out;
}

}  // namespace console
