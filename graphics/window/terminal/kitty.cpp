#include "kitty.h"

namespace graphics::terminal {
namespace {

constexpr std::size_t chunk = 4096;  // base64 bytes in one command at most

}  // namespace

std::string kitty_png(std::string_view png) {
  // The first command's keys: a=T: transmit and show; q=2: no answer; C=1: the cursor stays;
  // f=100: a PNG file. Each command but the last says more follow (m=1).
  const std::string keys = "a=T,q=2,C=1,i=" + std::to_string(kitty_image) + ",f=100,";
  const std::string data = base64(png);
  std::string out;
  for (std::size_t at = 0; at < data.size() || at == 0; at += chunk) {
    const bool more = at + chunk < data.size();
    out += "\x1b_G";
    if (at == 0) out += keys;
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, chunk);
    out += "\x1b\\";
  }
  return out;
}

std::string kitty_delete() { return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(kitty_image) + "\x1b\\"; }

std::string base64(std::string_view bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const auto n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 16 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
                   static_cast<unsigned char>(bytes[at + 2]);
    out += digits[n >> 18 & 63];
    out += digits[n >> 12 & 63];
    out += digits[n >> 6 & 63];
    out += digits[n & 63];
  }
  if (const std::size_t left = bytes.size() - at; left > 0) {
    std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 16;
    if (left == 2) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    out += digits[n >> 18 & 63];
    out += digits[n >> 12 & 63];
    out += left == 2 ? digits[n >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace graphics::terminal
