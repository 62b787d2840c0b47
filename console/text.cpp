#include "text.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <iconv.h>
#include <langinfo.h>

#include "number_format.h"

namespace console {
namespace {

text_listener listener = nullptr;
void* listener_context = nullptr;

// The conversion from code page 866 to the terminal's codeset, set up on first use;
// (iconv_t)-1 means the bytes go out as they are.
iconv_t converter() {
  static iconv_t cd = [] {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "CP866") == 0)
      return reinterpret_cast<iconv_t>(-1);
    return iconv_open(codeset, "CP866");
  }();
  return cd;
}

void write_converted(std::string_view text) {
  iconv_t cd = converter();
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  char out[1024];
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  while (in_left > 0) {
    char* o = out;
    std::size_t out_left = sizeof out;
    std::size_t r = iconv(cd, &in, &in_left, &o, &out_left);
    std::fwrite(out, 1, o - out, stdout);
    if (r == static_cast<std::size_t>(-1) && errno == EILSEQ) {
      // A letter the codeset lacks: a question mark in its place.
      std::fputc('?', stdout);
      ++in;
      --in_left;
    }
  }
}

}  // namespace

void put(std::string_view cp866) {
  write_converted(cp866);
  if (listener) listener(cp866, listener_context);
}

void put(float value) { put(format_number(value)); }

void set_text_listener(text_listener l, void* context) {
  listener = l;
  listener_context = context;
}

void echo(std::string_view typed) {
  if (listener && !typed.empty()) listener(typed, listener_context);
}

namespace {
const char* name = "";
}

void set_program_name(const char* n) { name = n; }
const char* program_name() { return name; }

void flush_output() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
  int e = errno;
  std::fprintf(stderr, "%s: cannot write the output: %s\n", name, std::strerror(e));
  std::exit(output_failure_status);
}

}  // namespace console
