/*
 * Checks and repairs UTF-8, renders values as text and reads strings from the wire. Both string
 * reads end in AssignUtf8, which copies well-formed text as it is and passes the rest through the
 * decoder. The in-place read consumes nothing until prefix and text are both queued, so a retry
 * starts again at the length.
 */
#include "net/battle/runtime/NetTypes.h"

#include <cmath>

#include "core/StreamReadUtil.h"

namespace kestrel::net {

namespace detail {

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int extra;
    uint32_t cp;
    // C0 and C1 could only begin overlong two-byte forms, so refusing them here spares the
    // two-byte case a range check below.
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      cp = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      cp = b & 0x07u;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so that index must exist: a three-byte lead at
    // 4 in a text of 6 is cut short.
    if (i + static_cast<size_t>(extra) >= n) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // Refuses overlong forms, surrogates and values past U+10FFFF: E0 80 80 gives 0, below 0x800,
    // and ED A0 80 gives 0xD800.
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
      return false;
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}


void AssignUtf8(std::string& out, const uint8_t* bytes, size_t n) {
  const std::string_view view(reinterpret_cast<const char*>(bytes), n);
  if (IsValidUtf8(view)) {
    out.assign(view);
    return;
  }
  out.clear();
  StreamReadUtil::DecodeUtf8(view, out);
}

void AppendFloat(std::string& out, double value, bool single) {
  char buf[64];
  // Narrowing first gives the shortest digits that restore a float: 0.1f prints as 0.1, not as the
  // longer digits of its double.
  std::to_chars_result res = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value))
                                    : std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out += '\\';
    // The unsigned cast keeps bytes from 0x80 up out of this branch where char is signed; a
    // newline becomes \x0a.
    if (static_cast<unsigned char>(ch) < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[(static_cast<unsigned char>(ch) >> 4) & 0xF];
      out += kHex[static_cast<unsigned char>(ch) & 0xF];
      continue;
    }
    out += ch;
  }
  out += '"';
}

}  // namespace detail

ReadStep NetString::ReadInPlace(ReadContext& c) {
  const uint8_t* p = nullptr;
  int n = 0;
  if (c.PeekVarInt(p, n) != ReadStep::Done) return ReadStep::NeedMore;
  // The length keeps its low 32 bits and is checked before any wait for the text.
  const auto length = static_cast<uint32_t>(DecodeVarUIntPayload(p, n));
  if (length > c.Limits().maxStringBytes) return c.FailCount("string length", length, c.Limits().maxStringBytes);
  const size_t total = static_cast<size_t>(n) + length;
  const uint8_t* q = c.Peek(total);
  if (!q) return ReadStep::NeedMore;
  detail::AssignUtf8(value, q + n, length);
  c.Consume(total);
  return ReadStep::Done;
}

bool NetString::ReadDirect(DirectReader& r) {
  uint32_t length = 0;
  if (!r.ReadCount(length, r.Limits().maxStringBytes, "string length")) return false;
  const uint8_t* p = r.Take(length);
  if (!p) return false;
  detail::AssignUtf8(value, p, length);
  return true;
}

}  // namespace kestrel::net
