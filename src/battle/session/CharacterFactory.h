#pragma once
// How the battle start and late joins make a player's character from its
// spawn record: the character layer (above battle) installs the maker at
// start-up. The result is the body the session's body list drives; null when
// no character can be made (the player then has none).

#include <functional>
#include <memory>

#include "battle/util/CharacterRegistry.h"

namespace kestrel::battle {

class CharacterSpawnInfo;

class CharacterFactory {
 public:
  using Maker = std::function<std::unique_ptr<RegistryMember>(const CharacterSpawnInfo& spawn, bool firstView)>;

  static void SetMaker(Maker maker) { MakerRef() = std::move(maker); }
  static bool HasMaker() { return static_cast<bool>(MakerRef()); }
  /// Null without a maker.
  static std::unique_ptr<RegistryMember> Make(const CharacterSpawnInfo& spawn, bool firstView) {
    return MakerRef() ? MakerRef()(spawn, firstView) : nullptr;
  }

 private:
  static Maker& MakerRef() {
    static Maker maker;
    return maker;
  }
};

}  // namespace kestrel::battle
