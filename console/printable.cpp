#include "printable.h"

#include <unictype.h>

#include "decoding.h"

namespace console {
namespace {

// A character that shows as what it is: printable, and neither a control, nor a format
// character, nor a space a reader cannot tell from the ASCII one, nor a line break.
bool shows_as_itself(char32_t c) {
  if (c == U' ') return true;
  return uc_is_print(c) &&
         !uc_is_general_category_withtable(c, UC_CATEGORY_MASK_Cc | UC_CATEGORY_MASK_Cf | UC_CATEGORY_MASK_Zs |
                                                  UC_CATEGORY_MASK_Zl | UC_CATEGORY_MASK_Zp);
}

void escape(std::string& out, std::string_view bytes) {
  static const char hex[] = "0123456789abcdef";
  for (const char b : bytes) {
    const auto byte = static_cast<unsigned char>(b);
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 15];
  }
}

}  // namespace

std::string printable(std::string_view bytes, const char* codeset, std::size_t at_most) {
  std::string out;
  decoder characters(codeset);
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (out.size() >= at_most) {
      out += "...";
      break;
    }
    const decoded d = characters.first(bytes.substr(at));
    // Not a character of the set: this byte alone.
    const std::size_t used = d.what == decoded::character ? d.size : 1;
    if (d.what == decoded::character && shows_as_itself(d.code))
      out.append(bytes.substr(at, used));
    else
      escape(out, bytes.substr(at, used));
    at += used;
  }
  return out;
}

}  // namespace console
