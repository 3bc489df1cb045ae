#pragma once
// The battle-scoped service of battle mode 1: two change events, the local
// character's status channel made on first use, and queries and requests
// about the scene items characters link to (handed out as callbacks). The
// queries follow the links and answer 0 or false at the first one missing.
// Main thread only.

#include <cstdint>
#include <memory>

#include "battle/context/ContextEvent.h"
#include "battle/session/TeamList.h"
#include "character/core/BindableValue.h"
#include "ecs/PackedId.h"

namespace kestrel::character {

/// What the service asks of a scene item beyond battle::ISceneItem (the world's items implement it).
class ISceneItemLink {
 public:
  /// Who holds an item.
  class IItemHolder {
   public:
    virtual ~IItemHolder() = default;
    virtual int32_t GetHolderId() const = 0;
  };
  virtual ~ISceneItemLink() = default;
  virtual int32_t GetOwnerCharacterId() const = 0;
  virtual ecs::PackedId GetLinkId() const = 0;
  virtual bool IsClosed() const = 0;
  virtual bool IsMarked() const = 0;
  virtual IItemHolder* GetHolder() const = 0;
};

/// The battle start makes it as the team-1 list of a battle whose local team is 1.
class BattleModeService final : public battle::TeamList {
 public:
  static constexpr int kActionRequestEvent = 69;

  BattleModeService() : TeamList(kTeamOne) {}
  /// The running battle's service (the battle manager's team-1 list); none in other battles.
  static BattleModeService* GetCurrent();

  battle::ContextEvent<> ChangedA;
  battle::ContextEvent<> ChangedB;
  void RaiseChangedA() const { ChangedA.Raise(); }
  void RaiseChangedB() const { ChangedB.Raise(); }
  /// The local character's status channel, made on first access.
  BindableValue<CharacterStatus>& GetLazyValue();

  /// Sends the empty request 97; the id is 0.
  static void RequestMessage97(ecs::PackedId& id);
  /// The link id of the watched character's linked item (the spectated one
  /// when the session focuses it, else the local character's); 0 without.
  static ecs::PackedId GetWatchedLinkId();
  /// The holder id of the watched character's linked item as a 16-bit id; 0 without.
  static uint16_t GetWatchedHolderId();
  /// The character id of the occupant of the watched character's camera
  /// anchor; 0 for no anchor, a destroyed one or one without an occupant.
  static int32_t GetAnchorOccupantId();
  /// An open, marked item other than the local character's linked one.
  static bool HasOtherMarkedItem();
  static bool AlwaysFalse() { return false; }
  /// Not interactable or destroyed; an unregistered id is logged and unavailable.
  static bool IsItemUnavailable(ecs::PackedId id);
  /// Every scene item closed (also none).
  static bool AreAllItemsClosed();
  static int32_t CountStandingItems();
  static void RequestPrimaryAction();
  static void RequestSecondaryAction();
  /// The local character is up and its linked item is its own.
  static bool OwnsLinkedItem();
  /// The local character holds its linked item.
  static bool HoldsLinkedItem();

 private:
  std::unique_ptr<BindableValue<CharacterStatus>> lazy_;
};

}  // namespace kestrel::character
