#pragma once
// Constants of the tagged-field message format and its one error kind.
//
// A message is a 2-byte little-endian slot count n, n 16-bit slots and a data
// part. Slot words: odd = skip (v - 1) / 2 further tags, 0 = the value is the
// next data entry (4-byte length + bytes), even = inline value v / 2 - 1.

#include <stdexcept>
#include <string>

namespace kestrel::net {

/// Raised on malformed, truncated or oversize data and on an unencodable
/// message. The packet layer decides what to do with it.
class TaggedFormatError : public std::runtime_error {
 public:
  explicit TaggedFormatError(const std::string& message) : std::runtime_error(message) {}
};

/// Where `TaggedStream::Seek` counts from.
enum class StreamOrigin { Start = 0, Current = 1, End = 2 };

class TaggedFormat {
 public:
  static constexpr int HeaderSize = 2;
  static constexpr int LengthSize = 4;
  static constexpr int SlotSize = 2;
  /// A stream's capacity, and an unpacked packet, must stay below this.
  static constexpr int MaxStreamSize = 16777216;
  /// Largest inline integer: (32766 + 1) * 2 is the largest even 16-bit word.
  static constexpr int MaxInlineValue = 32766;
  /// Largest number of absent tags one skip slot (word 65535) covers.
  static constexpr int MaxSkip = 32768;

  [[noreturn]] static void Fail(const std::string& message);
};

}  // namespace kestrel::net
