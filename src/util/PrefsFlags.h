#pragma once
// Boolean flags kept as the texts "True" and "False" in the player
// preferences, each under its key and a fixed suffix.

#include <string_view>

namespace kestrel::util {

class PrefsFlags {
 public:
  static constexpr std::string_view kSuffix = "_flag";
  static void SetFlag(std::string_view key, bool value);
  /// False for a key never written or any text other than "True".
  static bool GetFlag(std::string_view key);
};

}  // namespace kestrel::util
