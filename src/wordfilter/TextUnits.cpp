/*
 * Converts between UTF-8 bytes and UTF-16 code units in both directions. Decoding cleans the
 * input, reads each sequence by its lead byte and hands the code point to AppendCodePoint, which
 * splits anything above U+FFFF into two units. Encoding joins such pairs again and replaces a
 * surrogate without a partner.
 */
#include "wordfilter/TextUnits.h"

#include <cstdint>

#include "core/StreamReadUtil.h"

namespace kestrel::ui {

std::u16string Utf16(std::string_view utf8) {
  // Cleaned first, so the decoding below only meets well-formed sequences.
  std::string clean;
  StreamReadUtil::DecodeUtf8(utf8, clean);
  std::u16string out;
  // The byte count is an upper bound for the units: sequences of one to three bytes give one unit,
  // four bytes give two.
  out.reserve(clean.size());
  const auto* p = reinterpret_cast<const uint8_t*>(clean.data());
  const size_t n = clean.size();
  for (size_t i = 0; i < n;) {
    uint32_t b = p[i];
    uint32_t cp;
    if (b < 0x80) {
      cp = b;
      i += 1;
    } else if (b < 0xE0) {
      cp = ((b & 0x1F) << 6) | (p[i + 1] & 0x3F);
      i += 2;
    } else if (b < 0xF0) {
      cp = ((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
      i += 3;
    } else {
      // For example F0 9F 98 80 gives 0x1F000 + 0x600 + 0 = 0x1F600.
      cp = ((b & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
      i += 4;
    }
    AppendCodePoint(cp, out);
  }
  return out;
}

void AppendCodePoint(char32_t cp, std::u16string& out) {
  if (cp >= 0x10000) {
    // For example 0x1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and whose lower ten
    // bits 0x200 give 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

std::string Utf8(std::u16string_view units) {
  std::string out;
  // One unit needs at most three bytes; a pair needs four for its two units.
  out.reserve(units.size() * 3);
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      // The low half is consumed here, otherwise the next round would take it for a lone
      // surrogate.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace kestrel::ui
