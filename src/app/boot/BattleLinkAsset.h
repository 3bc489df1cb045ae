#pragma once
// The battle link settings as a built-in settings asset ("settings/BattleLink"):
// the cipher nonce shared with the battle server (12 ASCII characters) and
// the five build-check texts. An empty member keeps the built-in value; a
// nonce of another length is refused (logged, not shown) and the built-in
// settings stay.

#include <string>

#include "engine/ScriptableObject.h"

namespace kestrel::app {

class BattleLinkAsset final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "BattleLinkSettings";
  static constexpr const char* kResourcePath = "settings/BattleLink";

  /// Registers the asset type and its serialized fields (idempotent).
  static void Register();
  /// Hands the asset's values to the battle link; without the asset the built-in ones stay.
  static void Apply();

  std::string nonce;
  std::string buildText1;
  std::string buildText2;
  std::string buildText3;
  std::string buildText4;
  std::string buildText5;
};

}  // namespace kestrel::app
