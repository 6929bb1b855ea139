/*
 * Turns bytes into padded Base64 text and back, both ways from one alphabet. The decoder looks
 * symbols up in a reverse table built at compile time. It checks symbols, length and padding
 * before it decodes anything, and the leftover bits of the last symbol at the end, so an error
 * never comes with partial output.
 */
#include "core/base64.h"

#include <array>

namespace kovrel {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> make_table() {
  std::array<int8_t, 256> t{};
  // -1 marks a byte outside the alphabet, "=" included.
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr auto kTable = make_table();

std::string symbol_error(const char* what, unsigned char byte, size_t offset) {
  return std::string(what) + " " + std::to_string(byte) + ", offset " + std::to_string(offset) +
         ".";
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  size_t rest = bytes.size() - i;
  // One leftover byte gives two symbols and "==", two give three symbols and "=". For "M" (77) the
  // symbols are 77 >> 2 = 19, "T", and the low two bits shifted up, 16, "Q": "TQ==".
  if (rest) {
    uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::expected<std::string, std::string> base64_decode(std::string_view text) {
  // Symbols end at the first "="; after it only "=" may follow.
  size_t symbols = text.find('=');
  if (symbols == std::string_view::npos) symbols = text.size();
  for (size_t i = 0; i < symbols; ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (kTable[b] < 0) return std::unexpected(symbol_error("Invalid symbol", b, i));
  }
  for (size_t i = symbols; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b != '=') {
      // A padding symbol followed by data: the padding is the invalid symbol.
      return std::unexpected(symbol_error("Invalid symbol", '=', symbols));
    }
  }
  size_t pads = text.size() - symbols;
  // One symbol beyond a group of four carries 6 bits, too few for a byte. The length reported
  // leaves out the padding.
  if (symbols % 4 == 1) return std::unexpected("Invalid input length: " + std::to_string(symbols));
  size_t want = (4 - symbols % 4) % 4;
  if (pads != want) return std::unexpected(std::string("Invalid padding"));

  std::string out;
  out.reserve(symbols / 4 * 3 + 2);
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < symbols; ++i) {
    // Old bits run off the top of `acc` harmlessly: they have been written out already, and at
    // most 6 are still pending between rounds.
    acc = (acc << 6) | static_cast<uint32_t>(kTable[static_cast<unsigned char>(text[i])]);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  // Two symbols in the last group leave 4 bits over and three leave 2; they must be zero, so that
  // each byte string has one encoding. "TQ==" passes, while "TR==" (R is 17, low bits 0001) is
  // refused with symbol 82, offset 1.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) {
    size_t last = symbols - 1;
    return std::unexpected(
        symbol_error("Invalid last symbol", static_cast<unsigned char>(text[last]), last));
  }
  return out;
}

}  // namespace kovrel
