#pragma once
// Received commands of items lying in the battle world and of objects held by
// key: taken, given back, removed, their views and states changed, linked and
// handed to a character. The local player's own take with a feedback reason
// first tells the object so it can play its extra feedback.

#include <cstdint>

#include "battle/commands/CommandLayers.h"
#include "battle/context/BattleObjects.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"

namespace kestrel::battle::routing {

/// The local player took the object for one of the reasons that have feedback.
struct LocalTake {
  static constexpr int32_t kReasons[] = {1, 3, 29, 68};
  static bool IsFeedbackReason(int32_t reason);
  static bool Is(uint8_t player, int32_t reason);
};

template <class T, class M, bool Recorded = false>
class ItemNoticeCommand : public MessageCommand<T, M> {
 public:
  bool IsRecorded() const override { return Recorded; }
  void PrepareReplay() override {}
};

#define KESTREL_ITEM_NOTICE(NAME, MESSAGE)                            \
  class NAME final : public ItemNoticeCommand<NAME, net::MESSAGE> {  \
   public:                                                            \
    void Execute() override;                                          \
  };

/// A placed item taken (mode 1) or given back to its owner (mode 2), then out of the world registry.
KESTREL_ITEM_NOTICE(ItemTakenCommand, BattleMessage356)
/// An object taken (mode 1) or taken back (mode 3), then destroyed.
KESTREL_ITEM_NOTICE(EntityTakenCommand, BattleMessage368)
/// A launch slot's object taken (code 5); every answer then releases the launch.
KESTREL_ITEM_NOTICE(ItemLaunchResultCommand, BattleMessage168)
/// A scene item taken: its sounds and its state byte.
KESTREL_ITEM_NOTICE(SceneItemTakenCommand, BattleMessage96)
/// A scene item's view gets the message's seven optional values.
KESTREL_ITEM_NOTICE(SceneItemViewCommand, BattleMessage93)
/// The objective device takes the server's state byte.
KESTREL_ITEM_NOTICE(OperableStateCommand, BattleMessage658)
KESTREL_ITEM_NOTICE(PlacedItemTriggerCommand, BattleMessage346)
/// An accepted result tells the object.
KESTREL_ITEM_NOTICE(KeyedObjectResultCommand, BattleMessage375)

#undef KESTREL_ITEM_NOTICE

/// A keyed object links to its target; a replay first hands it back to its owner's agent.
class KeyedObjectLinkCommand final : public MessageCommand<KeyedObjectLinkCommand, net::BattleMessage375> {
 public:
  void Execute() override;
  void PrepareReplay() override;
};

/// A keyed object handed to a player's agent (mode 1).
class KeyedObjectAttachCommand final : public MessageCommand<KeyedObjectAttachCommand, net::BattleMessage373> {
 public:
  void Execute() override;
  void PrepareReplay() override {}
  void Dispose() override {
    found_ = nullptr;
    MessageCommand<KeyedObjectAttachCommand, net::BattleMessage373>::Dispose();
  }
  IItemObject* GetFound() const { return found_; }

 private:
  IItemObject* found_ = nullptr;
};

}  // namespace kestrel::battle::routing
