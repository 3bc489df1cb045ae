#pragma once
// What a ray from the player's aim meets: nothing relevant (0), something of
// another team (1) or of the player's own team (2). The target kind says what
// was met: 1 a character, 2 a marked object, 3 a held object on the held-object
// layer, 0 nothing. Stateless; main thread only.

#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Vector.h"

namespace kestrel::battle {
class IBattleObject;
}

namespace kestrel::config {
class ItemRow;
}

namespace kestrel::character {

class Character;

/// On a collider's object: the ray counts it as a marked object of this team
/// when no character accepts the hit.
class AimMarkedObject : public engine::Behaviour {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<AimMarkedObject>(*this); }
  int32_t ownerTeam = 0;
};

/// On a parent of a collider on the held-object layer: the ray counts the
/// collider as a held object while this is not disabled.
class AimHeldObject : public engine::Behaviour {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<AimHeldObject>(*this); }
  bool disabled = false;
};

class AimTargetQuery {
 public:
  /// Colliders with these tags on a character are never its target.
  static constexpr const char* kExcludedTags[2] = {"NoAimTarget", "AimPassThrough"};
  /// The layer table entries of characters and of held objects.
  static constexpr int kCharacterLayerEntry = 0;
  static constexpr int kHeldObjectLayerEntry = 3;

  /// One ray against the aim layers (triggers ignored). The hit point is that
  /// of the ray even when the querying object's blocking effect makes it 0;
  /// (0, 0, 0) when nothing relevant was met. A ray that meets the querying
  /// character itself stops there with 0.
  static int Classify(int teamId, int& targetKind, Character*& target, engine::Vector3& hitPoint,
                      const battle::IBattleObject* querying, engine::Vector3 origin, engine::Vector3 direction,
                      float maxDistance);

  /// Classify's relation when it met a character or a marked object; 0 for a
  /// held object or nothing.
  static int IsAimTargetRelevant(int teamId, Character*& target, engine::Vector3& hitPoint,
                                 const battle::IBattleObject* querying, engine::Vector3 origin,
                                 engine::Vector3 direction, float maxDistance);
};

/// Replaces every item id whose group the item row prefers another item of
/// (the row's preferred list; the later of two in one group wins).
class ItemGroupSubstitution {
 public:
  /// Nothing without a row, ids or preferred items.
  static void Apply(const config::ItemRow* row, std::vector<int32_t>* ids);
};

}  // namespace kestrel::character
