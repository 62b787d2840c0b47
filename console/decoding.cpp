#include "decoding.h"

#include <cerrno>

namespace console {
decoder::decoder(const char* codeset)
    : to_unicode_(codeset && *codeset ? iconv_open("WCHAR_T", codeset) : no_converter) {}

decoder::~decoder() {
  if (to_unicode_ != no_converter) iconv_close(to_unicode_);
}

decoded decoder::first(std::string_view bytes) {
  if (to_unicode_ == no_converter) {
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (b < 0x80) return {decoded::character, 1, b};
    return {decoded::invalid};
  }
  // With room for a single wide character, iconv converts exactly one and says how many bytes
  // it took.
  wchar_t c = 0;
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* wide = reinterpret_cast<char*>(&c);
  std::size_t wide_left = sizeof c;
  const std::size_t r = iconv(to_unicode_, &in, &in_left, &wide, &wide_left);
  const int e = errno;
  iconv(to_unicode_, nullptr, nullptr, nullptr, nullptr);  // no shift state carried over
  if (wide_left == 0) return {decoded::character, bytes.size() - in_left, static_cast<char32_t>(c)};
  if (r == static_cast<std::size_t>(-1) && e == EINVAL) return {decoded::cut_short};
  return {decoded::invalid};
}

}  // namespace console
