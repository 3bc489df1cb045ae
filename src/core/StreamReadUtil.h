#pragma once
// Primitive decoders of the config table files: the prefix varint used for
// every count and length, 4-byte little-endian numbers and length-prefixed
// UTF-8 strings, over an in-memory byte stream.
//
// Prefix varint: the leading 1 bits of the lead byte (0..8) count the bytes
// that follow; the lead's bits below its first 0 bit are the value's top bits,
// the following bytes come below them, most significant first.
//
// Running out of data is a format error (TableFormatError), as is a length or
// count that is larger than the bytes left: a cut-short table never loads as
// zeros, and no input can make a reader allocate more than the input's size.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrel {

/// A table file that cannot be decoded (cut short, or a count that does not fit).
class TableFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A read position over bytes the caller keeps alive. Skipping past the end is
/// allowed; later reads then find the end of data.
class ByteStream {
 public:
  static constexpr int kEnd = -1;

  ByteStream() = default;
  ByteStream(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit ByteStream(std::string_view bytes) : ByteStream(bytes.data(), bytes.size()) {}

  /// The next byte, or kEnd.
  int ReadByte() {
    if (pos_ >= size_) return kEnd;
    return data_[pos_++];
  }
  /// Copies up to n bytes; returns how many there were.
  size_t Read(void* out, size_t n);
  /// Moves the position forward by n (may pass the end).
  void Skip(size_t n) { pos_ = n > SIZE_MAX - pos_ ? SIZE_MAX : pos_ + n; }

  size_t Position() const { return pos_; }
  size_t Size() const { return size_; }
  size_t Remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }
  bool AtEnd() const { return pos_ >= size_; }
  /// The unread bytes (empty past the end).
  const uint8_t* Here() const { return data_ + (pos_ < size_ ? pos_ : size_); }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
};

class StreamReadUtil {
 public:
  /// One-byte forms (values below 128, most counts and lengths) are read inline.
  static uint64_t ReadVarint(ByteStream& s) {
    if (s.Remaining() && *s.Here() < 0x80) {
      const uint8_t v = *s.Here();
      s.Skip(1);
      return v;
    }
    return ReadLongVarint(s);
  }
  /// The same forms, sign-extended from the form's highest value bit.
  static int64_t ReadSignedVarint(ByteStream& s);
  static int32_t ReadInt32(ByteStream& s) { return static_cast<int32_t>(ReadLe32(s, "int")); }
  static uint32_t ReadUInt32(ByteStream& s) { return ReadLe32(s, "uint"); }
  static float ReadFloat(ByteStream& s) {
    const uint32_t bits = ReadLe32(s, "float");
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  /// Varint byte length, then that many bytes of UTF-8; malformed sequences
  /// become U+FFFD, a leading byte-order mark stays.
  static std::string ReadString(ByteStream& s);
  /// True when the byte is 1.
  static bool ReadBool(ByteStream& s);
  static void SkipInt32(ByteStream& s) { Require(s, 4, "int"); s.Skip(4); }
  static void SkipFloat(ByteStream& s) { Require(s, 4, "float"); s.Skip(4); }
  static void SkipString(ByteStream& s);

  /// A count or length: the varint's low 32 bits as a signed value, which must
  /// lie in 0..2147483647.
  static int32_t ReadCount(ByteStream& s, const char* what) {
    const size_t at = s.Position();
    const auto v = static_cast<int32_t>(static_cast<uint32_t>(ReadVarint(s)));
    if (v < 0) NegativeCount(at, v, what);
    return v;
  }
  /// Raises TableFormatError unless n bytes are left.
  static void Require(const ByteStream& s, size_t n, const char* what) {
    if (s.Remaining() < n) Truncated(s, n, what);
  }

  /// Appends `bytes` to `out` as UTF-8, replacing each maximal ill-formed subpart with U+FFFD.
  static void DecodeUtf8(std::string_view bytes, std::string& out);

  [[noreturn]] static void Truncated(const ByteStream& s, size_t needed, const char* what);

 private:
  static uint64_t ReadLongVarint(ByteStream& s);
  [[noreturn]] static void NegativeCount(size_t at, int32_t value, const char* what);
  static uint32_t ReadLe32(ByteStream& s, const char* what) {
    Require(s, 4, what);
    const uint8_t* p = s.Here();
    const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    s.Skip(4);
    return v;
  }
};

}  // namespace kestrel
