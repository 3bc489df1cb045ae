#pragma once
// Values the client and the battle server must agree on: the nonce of the
// stream cipher (12 ASCII characters, one for both directions, as the server
// speaks it) and the five texts of the build check. They are settings: the
// defaults are this project's own, and a deployment supplies its values from
// the "settings/BattleLink" asset. The nonce is never logged.

#include <array>
#include <cstdint>
#include <string>

namespace kestrel::net {

struct BattleLinkSettings {
  static constexpr size_t NonceLength = 12;

  std::string nonce = "kestrel-link";
  std::array<std::string, 5> buildTexts = {"kestrel", "battle-protocol", "1", "headless", "catalogue-1"};

  /// The nonce as the cipher takes it; false unless it is exactly 12 ASCII characters.
  bool NonceBytes(std::array<uint8_t, NonceLength>& out) const;

  /// The values every new battle connection and build check uses.
  static BattleLinkSettings Current();
  /// Replaces them; a nonce that is not 12 ASCII characters is refused (logged, nothing changes).
  static bool Configure(const BattleLinkSettings& settings);
};

}  // namespace kestrel::net
