/*
 * Decodes varints, booleans and length-prefixed strings from a byte stream that moves forward with
 * each call. The readers check that enough bytes are left before using them and raise
 * TableFormatError if not, so a string's length is tested against the data before memory is
 * allocated for it. String bytes then pass through a UTF-8 check that replaces malformed parts,
 * with a shortcut for pure ASCII.
 */
#include "core/StreamReadUtil.h"

#include <bit>
#include <cstring>

namespace kestrel {

namespace {
// Decodes one varint; `bits` receives the width of the form's value.
uint64_t ReadVarintBits(ByteStream& s, int& bits) {
  int lead = s.ReadByte();
  if (lead == ByteStream::kEnd) StreamReadUtil::Truncated(s, 1, "varint");
  if ((lead & 0x80) == 0) {
    bits = 7;
    return static_cast<uint64_t>(lead);
  }
  const int n = std::countl_one(static_cast<uint8_t>(lead));  // bytes that follow, 1..8
  StreamReadUtil::Require(s, static_cast<size_t>(n), "varint");
  // Bytes 0x81 0x00 give n = 1 and a top part of 1, then 1 << 8 | 0 = 256 in a 14-bit form. From n
  // = 7 on the lead holds no value bits, and for 8 the shift count would be negative.
  uint64_t value = n >= 7 ? 0 : static_cast<uint64_t>(lead & ((1 << (7 - n)) - 1));
  const uint8_t* p = s.Here();
  for (int i = 0; i < n; ++i) value = (value << 8) | p[i];
  s.Skip(static_cast<size_t>(n));
  bits = n == 8 ? 64 : 7 + 7 * n;
  return value;
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the leading run of ASCII bytes, eight at a time.
size_t AsciiPrefix(std::string_view bytes) {
  const char* p = bytes.data();
  const size_t n = bytes.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    // Any byte with its high bit set ends the fast loop, whatever the byte order; the loop below
    // then finds the exact position.
    if (word & 0x8080808080808080ull) break;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}
}  // namespace

size_t ByteStream::Read(void* out, size_t n) {
  size_t count = n < Remaining() ? n : Remaining();
  // A default-made stream has a null data pointer, which must not reach memcpy even for zero
  // bytes.
  if (count) std::memcpy(out, data_ + pos_, count);
  pos_ += count;
  return count;
}

void StreamReadUtil::Truncated(const ByteStream& s, size_t needed, const char* what) {
  throw TableFormatError(std::string("table data ends inside ") + what + " at offset " +
                         std::to_string(s.Position()) + " (" + std::to_string(needed) + " bytes needed, " +
                         std::to_string(s.Remaining()) + " left)");
}

uint64_t StreamReadUtil::ReadLongVarint(ByteStream& s) {
  int bits;
  return ReadVarintBits(s, bits);
}

int64_t StreamReadUtil::ReadSignedVarint(ByteStream& s) {
  int bits;
  uint64_t v = ReadVarintBits(s, bits);
  // In the 7-bit form 0x7F has its top value bit set and becomes -1, while 0x3F stays 63. The
  // 64-bit form is already complete, and shifting by 64 would be undefined.
  if (bits < 64 && ((v >> (bits - 1)) & 1u)) v |= ~uint64_t{0} << bits;
  return static_cast<int64_t>(v);
}

void StreamReadUtil::NegativeCount(size_t at, int32_t value, const char* what) {
  throw TableFormatError(std::string("table ") + what + " at offset " + std::to_string(at) + " is negative (" +
                         std::to_string(value) + ")");
}

std::string StreamReadUtil::ReadString(ByteStream& s) {
  auto length = static_cast<size_t>(ReadCount(s, "string length"));
  Require(s, length, "string");
  const std::string_view bytes(reinterpret_cast<const char*>(s.Here()), length);
  s.Skip(length);
  // Most cells are ASCII: made in one step, without the reserve and appends.
  if (AsciiPrefix(bytes) == length) return std::string(bytes);
  std::string out;
  DecodeUtf8(bytes, out);
  return out;
}

bool StreamReadUtil::ReadBool(ByteStream& s) {
  int b = s.ReadByte();
  if (b == ByteStream::kEnd) Truncated(s, 1, "bool");
  return b == 1;
}

void StreamReadUtil::SkipString(ByteStream& s) {
  auto length = static_cast<size_t>(ReadCount(s, "string length"));
  Require(s, length, "string");
  // Skip itself accepts moving past the end, so the Require before it is what reports a cut-short
  // string.
  s.Skip(length);
}

void StreamReadUtil::DecodeUtf8(std::string_view bytes, std::string& out) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  out.reserve(out.size() + n);
  size_t i = AsciiPrefix(bytes);
  size_t run = 0;  // start of the well-formed span not yet appended
  while (i < n) {
    uint8_t b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t need;
    // Allowed range of the next continuation byte. Some leads narrow it for the first one, so that
    // E0 80 is refused as an overlong form; the loop then restores the full range.
    uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      need = 0;  // a stray continuation byte or a lead that never starts a sequence
    }
    size_t j = i + 1;
    bool ok = need > 0;
    for (size_t k = 0; ok && k < need; ++k, ++j) {
      if (j >= n || p[j] < lo || p[j] > hi) ok = false;
      if (!ok) break;
      lo = 0x80;
      hi = 0xBF;
    }
    if (ok) {
      i = j;
      continue;
    }
    // Replace the maximal ill-formed subpart [i, j) with one U+FFFD.
    out.append(bytes.data() + run, i - run);
    out.append(kReplacement, 3);
    // The byte that broke the sequence is not consumed but examined again as a possible start: E2
    // 82 41 yields one U+FFFD and keeps the 'A'.
    i = j;
    run = i;
  }
  // Appends what follows the last replacement, or the whole input when nothing was malformed.
  out.append(bytes.data() + run, n - run);
}

}  // namespace kestrel
