// Items lying in the battle world and keyed objects: takes with the local
// player's feedback, give-backs, views, states, links and their undo.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/context/SceneItemInterfaces.h"
#include "battle/routing/RelayAgents.h"
#include "battle/routing/SceneItemCommands.h"
#include "character/core/RemoteStationModule.h"
#include "core/PackedIdUtil.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"

namespace kestrel::battle::testing {
namespace {

using Calls = std::vector<std::string>;

// Every callback writes to the same list, so the order between interfaces can be checked too, such
// as "local take" before "remove".
struct Placed final : IWorldObject, IPlacedItem, IRemovableObject, IItemResultNotice {
  explicit Placed(ecs::PackedId id) : id(id) {}
  ecs::PackedId GetId() const override { return id; }
  void Trigger() override { calls.push_back("trigger"); }
  void NotifyLocalTake() override { calls.push_back("local take"); }
  void Remove() override { calls.push_back("remove"); }
  void OnAccepted() override { calls.push_back("accepted"); }
  ecs::PackedId id;
  Calls calls;
};
/// The second removal interface, apart so its Remove does not clash.
struct TakenBack final : IWorldObject, IRemovableObjectB {
  explicit TakenBack(ecs::PackedId id) : id(id) {}
  ecs::PackedId GetId() const override { return id; }
  void Remove() override { ++removals; }
  ecs::PackedId id;
  int removals = 0;
};

struct ItemView final : ISceneItemView {
  // The whole array is stored, empty optionals included, so a field that was not sent stays
  // distinct from one sent as zero.
  void ApplyValues(const std::array<std::optional<float>, 7>& v) override { values = v; }
  std::array<std::optional<float>, 7> values;
};
struct Item final : ISceneItem, ISceneItemFeedback {
  ecs::PackedId GetId() const override { return ecs::PackedId(PackedIdUtil::Compose(9, 1, 0, 4)); }
  bool IsInteractable() const override { return true; }
  bool IsDestroyed() const override { return false; }
  void PlayLocalTakeSound() override { calls.push_back("local sound"); }
  void PlayTakeSound() override { calls.push_back("sound"); }
  ISceneItemView* GetView() override { return &view; }
  ItemView view;
  Calls calls;
};

// The object is its own link target: GetLinkTarget returns it, and Link records the pointer it is
// handed.
struct Keyed final : IItemObject, IKeyedObjectLink, ILinkTarget {
  explicit Keyed(ecs::PackedId id) : id(id) {}
  ISourceItem* GetSourceItem() const override { return nullptr; }
  ecs::PackedId GetId() const override { return id; }
  ILinkTarget* GetLinkTarget() override { return this; }
  void Link(IItemObject* o) override { linked.push_back(o); }
  ecs::PackedId id;
  std::vector<IItemObject*> linked;
};

// Turns the two keyed-object calls into text on the recording agent's list. The attach entry shows
// the number but not the object.
struct KeyedAgent final : RecordingRemoteAgent {
  using RecordingRemoteAgent::RecordingRemoteAgent;
  void AttachKeyedObject(uint32_t value, IItemObject*) override { Add("attach " + I(value)); }
  void ReleaseKeyedObject(ecs::PackedId) override { Add("release keyed"); }
};

class SceneItemsTest : public RoutedBattle {
 protected:
  // The agent takes over the remote player's entry in the context, so commands that look up the
  // owner kRemote reach it.
  SceneItemsTest() : keyedAgent(&remote) { Context().GetPlayers()[kRemote] = &keyedAgent; }
  static ecs::PackedId IdOf(uint32_t kind, int owner, uint16_t item = 3) {
    return ecs::PackedId(PackedIdUtil::Compose(kind, static_cast<uint32_t>(owner), 0, item));
  }
  static net::NetU64 U(ecs::PackedId id) {
    net::NetU64 v;
    v.value = id.value;
    return v;
  }
  bool Has(ecs::PackedId id) { return world::GameMain::GetInstance().FindObject(id) != nullptr; }
  // Field2 carries the mode, Field3 the player who takes and Field4 the reason; the cases below
  // vary just these three.
  static net::BattleMessage356 Take(ecs::PackedId id, int mode, uint8_t player, int reason) {
    net::BattleMessage356 m;
    m.Data.Field1 = U(id);
    m.Data.Field2 = mode;
    m.Data.Field3.value = player;
    m.Data.Field4 = reason;
    return m;
  }
  KeyedAgent keyedAgent;
};

TEST_F(SceneItemsTest, APlacedItemTakenLocallyHearsItTwiceAndAnyTakeLeavesTheWorld) {
  struct Case {
    int mode;
    uint8_t player;
    int reason;
    Calls calls;
    // The remote player's held count after the message, starting from 1 in each case.
    int count;
  } cases[] = {
      {1, kLocal, 29, {"local take", "remove"}, 1},
      {1, kLocal, 2, {"remove"}, 1},
      {1, kRemote, 29, {"remove"}, 1},
      {2, kLocal, 29, {}, 2},  // given back to its owner
      {4, kLocal, 29, {}, 1},
  };
  // Matches the item part of the ids used below (3 by default), so the give-back in mode 2 has a
  // held item whose count can rise from 1 to 2.
  remote.heldItem = 3;
  for (const Case& c : cases) {
    remote.heldCount.value = 1;
    Placed placed(IdOf(7, kRemote));
    // The world holds a pointer to a local object. The take has to remove it before the iteration
    // ends, which also frees the id for the next case.
    Context().AddWorldObject(&placed);
    Send(Take(placed.id, c.mode, c.player, c.reason));
    EXPECT_EQ(placed.calls, c.calls) << c.mode << " " << c.reason;
    EXPECT_EQ(remote.heldCount.value, c.count) << c.mode;
    EXPECT_FALSE(Has(placed.id)) << c.mode;
  }

  // Same kind and owner as the placed items but without their interface; item 5 gives it an id of
  // its own.
  TakenBack other(IdOf(7, kRemote, 5));
  Context().AddWorldObject(&other);
  Send(Take(other.id, 1, kLocal, 29));
  EXPECT_TRUE(Has(other.id)) << "not a placed item: left alone";
  Context().RemoveWorldObject(other.id);
}

TEST_F(SceneItemsTest, AnObjectTakenBackUsesItsSecondRemovalAndIsDestroyed) {
  // Kind 17 with mode 3 goes through IRemovableObjectB, and the counter shows that Remove ran
  // exactly once.
  TakenBack object(IdOf(17, kRemote));
  Context().AddWorldObject(&object);
  net::BattleMessage368 m;
  m.Data.Field1 = U(object.id);
  m.Data.Field2 = 3;
  Send(m);
  EXPECT_EQ(object.removals, 1);
  EXPECT_FALSE(Has(object.id));
}

TEST_F(SceneItemsTest, SceneItemTakesPlayTheirSoundsAndTheViewGetsTheFieldsCrossed) {
  Item item;
  Context().RegisterSceneItem(&item);
  net::BattleMessage96 taken;
  taken.Data.Field1 = U(item.GetId());
  taken.Data.Field2.value = kLocal;
  // With the local player and reason 68 one message plays both sounds, local first. Reason 0 plays
  // the common sound alone, which makes three entries for two messages.
  taken.Data.Field3 = 68;
  Send(taken);
  taken.Data.Field3 = 0;
  Send(taken);
  EXPECT_EQ(item.calls, (Calls{"local sound", "sound", "sound"}));

  net::BattleMessage93 view;
  view.Data.Field2 = U(item.GetId());
  view.Data.Field3 = net::NetF32{1.5f};
  // Counted straight on from Field3 at index 0, Field8 would land at index 5; the view must get it
  // at index 4.
  view.Data.Field8 = net::NetF32{8.0f};
  Send(view);
  const auto& v = item.view.values;
  EXPECT_EQ(v[0], 1.5f);
  EXPECT_EQ(v[4], 8.0f) << "field 8 is the fifth value";
  // Fields left unset must arrive as empty optionals, not as zeros.
  for (int i : {1, 2, 3, 5, 6}) EXPECT_FALSE(v[i]) << i;
  Context().UnregisterSceneItem(item.GetId());
}

TEST_F(SceneItemsTest, TriggersAndResultsReachTheirObjectsOnlyWhenAccepted) {
  Placed placed(IdOf(7, kRemote));
  Context().AddWorldObject(&placed);
  net::BattleMessage346 trigger;
  trigger.Data.Field1 = U(placed.id);
  Send(trigger);
  net::BattleMessage375 result;
  result.Data.Field3 = U(placed.id);
  Send(result);  // refused
  result.Data.Field4.value = true;
  Send(result);
  EXPECT_EQ(placed.calls, (Calls{"trigger", "accepted"}));
  Context().RemoveWorldObject(placed.id);
}

TEST_F(SceneItemsTest, AKeyedObjectLinksAndAReplayHandsItBackToItsOwnerFirst) {
  Keyed keyed(IdOf(16, kRemote));
  Context().AddItemObject(&keyed);
  // The message stays owned here while the command below works on a raw pointer to it, and it is
  // sent again at the end.
  auto link = std::make_unique<net::BattleMessage375>();
  link->Data.Field3 = U(keyed.id);
  link->Data.Field4.value = true;
  Send(*link);
  ASSERT_EQ(keyed.linked.size(), 1u);

  // Runs the undo step by itself, without rewinding the session. The exact list also shows that
  // the link sent before called nothing recorded on the agent.
  auto* command = routing::KeyedObjectLinkCommand::Get()->Init(link.get());
  command->PrepareReplay();
  EXPECT_EQ(keyedAgent.calls, Calls{"release keyed"});
  command->Dispose();

  net::BattleMessage373 attach;
  attach.Data.Field1.value = kRemote;
  attach.Data.Field2.value = 12;
  attach.Data.Field3 = U(keyed.id);
  attach.Data.Field4 = 2;
  Send(attach);  // not a hand-over
  attach.Data.Field4 = 1;
  Send(attach);
  EXPECT_EQ(keyedAgent.calls.back(), "attach 12");

  Context().RemoveItemObject(keyed.id);
  // Opened after the earlier sends, so the two errors counted are those of the attach and the link
  // that follow, one each.
  kestrel::testing::LogCapture log;
  Send(attach);
  Send(*link);
  EXPECT_EQ(log.Errors(), 2u) << "both name the missing object";
  EXPECT_TRUE(log.Contains("kind 16, owner 7, a 0, b 3"));
}

}  // namespace
}  // namespace kestrel::battle::testing
