// Bytes in a character set, one character at a time with its code point: how text from outside
// (a word of the input, an argument) is looked at before it is shown.
#pragma once

#include <cstddef>
#include <string_view>

#include <iconv.h>

namespace console {

/// No converter: what iconv_open returns when it cannot make one, and what stands for none.
inline const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);

/// What the start of some bytes is.
struct decoded {
  enum kind {
    character,  ///< a character of the set, `size` bytes long, code point `code`
    invalid,    ///< the first byte begins no character of the set
    cut_short,  ///< the bytes end in the middle of a character
  };
  kind what;
  std::size_t size = 0;
  char32_t code = 0;
};

/// Decodes one character set, named as iconv names it ("UTF-8", "KOI8-R"). An empty name, or
/// one that iconv does not know, decodes ASCII alone: each byte above 0x7F is invalid.
class decoder {
 public:
  explicit decoder(const char* codeset);
  ~decoder();
  decoder(const decoder&) = delete;
  decoder& operator=(const decoder&) = delete;

  /// The character at the start of `bytes`, which are not empty.
  decoded first(std::string_view bytes);

 private:
  iconv_t to_unicode_;
};

}  // namespace console
