#pragma once
// Small records and helpers of the match flow that the scripts and the game
// flow use: the application version carried into the login request, the
// flagged id record of a room entry, the three values of lobby push 1052,
// the field readers of a packed id, and the marker text cleaner.

#include <cstdint>
#include <memory>
#include <string>

namespace kestrel::net {
class Lobby1052Request;
class LobbyRecord003;
}

namespace kestrel::battle {

struct AppVersion {
  static constexpr const char* kFormat = "{0}.{1}.{2} ({3})";
  static constexpr const char* kPrefix = "v";
  static constexpr const char* kSeparator = ".";

  int32_t Major = 0, Minor = 0, Patch = 0;
  std::string Text1, Text2, Text3, Text4;

  /// The version format filled with the three numbers and Text1; ToText is the same.
  std::string Format() const;
  std::string ToText() const { return Format(); }
  /// "1.2.30"
  std::string ToDotted() const;
  /// "v1.2.30"
  std::string ToPrefixedDotted() const { return kPrefix + ToDotted(); }
  /// The three numbers and the four texts all equal.
  bool Equals(const AppVersion& other) const;
};

/// One seat of the lobby's seat table as the interface reads it: the seat's
/// flag, the member's player id and the member's record.
struct FlaggedIdRecord {
  uint8_t Flag = 0;
  int32_t Id = 0;
  std::shared_ptr<net::LobbyRecord003> Payload;
};

struct Lobby1052Values {
  int32_t Value0 = 0, Value1 = 0;
  int64_t Value2 = 0;
  void Fill(const net::Lobby1052Request& message);
};

/// The parts of a packed id by its 64-bit value.
struct PackedIdParts {
  /// Bits 32 to 39: the low byte of the owner.
  static uint32_t OwnerIndex(uint64_t value);
  static uint32_t Value16(uint64_t value);
  /// Bits 54 to 63, without sign extension.
  static uint32_t Kind(uint64_t value);
  static uint32_t Slot(uint64_t value);
  static int32_t ZeroA(uint64_t) { return 0; }
  static int32_t ZeroB() { return 0; }
};

/// Removes the client's marker text from a text and turns its line breaks into spaces.
class MarkerTextCleaner {
 public:
  static const std::string& Text0();
  static const std::string& Text1();
  static const std::string& Text2();
  static const std::string& Text3();
  static std::string Clean(const std::string& text);
};

}  // namespace kestrel::battle
