#include "text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <iconv.h>
#include <strings.h>

#include "number_format.h"
#include "transcript.h"

namespace console {
namespace {

// The conversion from code page 866 to the output's character set; (iconv_t)-1 when the
// bytes go out as they are.
iconv_t converter = reinterpret_cast<iconv_t>(-1);
bool utf8 = false;

void write_converted(std::string_view text) {
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  char out[1024];
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  while (in_left > 0) {
    char* o = out;
    std::size_t out_left = sizeof out;
    std::size_t r = iconv(converter, &in, &in_left, &o, &out_left);
    std::fwrite(out, 1, o - out, stdout);
    if (r == static_cast<std::size_t>(-1) && errno == EILSEQ) {
      // A letter the character set lacks: a question mark in its place.
      std::fputc('?', stdout);
      ++in;
      --in_left;
    }
  }
}

}  // namespace

void use_output_codeset(const char* codeset) {
  utf8 = strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
  if (strcasecmp(codeset, "CP866") == 0) return;
  converter = iconv_open(codeset, "CP866");
}

bool utf8_output() { return utf8; }

void put(std::string_view cp866) {
  write_converted(cp866);
  transcript::add_written(cp866);
}

void put(float value) { put(format_number(value)); }

}  // namespace console
