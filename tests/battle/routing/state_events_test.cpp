// A player's state events by kind, and values addressed to objects by the kind of their id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/context/ValueTargets.h"
#include "battle/routing/RelayAgents.h"
#include "character/core/Equipment.h"
#include "character/core/RemoteEventModule.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "core/PackedIdUtil.h"
#include "engine/Behaviour.h"
#include "support/LogCapture.h"

namespace kestrel::battle::testing {
namespace {

using Calls = std::vector<std::string>;

struct BlendCharacter final : RecordingCharacter, IBlendFlagTarget {
  using RecordingCharacter::RecordingCharacter;
  bool SetBlendFlag(bool flag, float seconds) override {
    // std::to_string prints six decimals and the first three characters are kept, so 0.2 becomes
    // 0.200000 and then 0.2. This suits durations below ten; 12.5 would lose its decimal.
    calls.push_back(std::string("blend ") + (flag ? "1 " : "0 ") + std::to_string(seconds).substr(0, 3));
    return true;
  }
};

struct Entity final : IWorldObject, IEntityValue {
  ecs::PackedId GetId() const override { return ecs::PackedId(PackedIdUtil::Compose(7, 1, 2, 3)); }
  void SetValue(int32_t v) override { values.push_back(v); }
  std::vector<int32_t> values;
};

// The list of applied kinds is static, so copies made by Clone record into it too. It outlives a
// single test, and the fixture's constructor therefore clears it.
struct ViewState final : engine::Behaviour, IItemViewState {
  void ApplyKind5() override { calls.push_back("5"); }
  void ApplyKind6() override { calls.push_back("6"); }
  void ApplyKind7() override { calls.push_back("7"); }
  void ApplyKind8() override { calls.push_back("8"); }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ViewState>(*this); }
  static inline Calls calls;
};

struct Item final : ISceneItem, IValueTarget {
  ecs::PackedId GetId() const override { return ecs::PackedId(PackedIdUtil::Compose(9, 1, 0, 4)); }
  bool IsInteractable() const override { return true; }
  bool IsDestroyed() const override { return false; }
  engine::Ref<engine::GameObject> GetViewObject() const override { return view; }
  void SetValue(int32_t code, float v) override { values[code] = v; }
  // A code that was never set reads as 0 and, through count and at, is not inserted by the read.
  float GetValue(int32_t code) const override { return values.count(code) ? values.at(code) : 0.0f; }
  engine::Ref<engine::GameObject> view;
  std::map<int32_t, float> values;
};

struct Keyed final : IItemObject, IKeyedSwitch {
  ISourceItem* GetSourceItem() const override { return nullptr; }
  ecs::PackedId GetId() const override { return ecs::PackedId(PackedIdUtil::Compose(16, 7, 0, 5)); }
  void SetOn() override { calls.push_back("on"); }
  void SetOff() override { calls.push_back("off"); }
  Calls calls;
};

// Adds player 9, whose character can blend. The player map holds the plain address of mateAgent,
// so the destructor erases the entry in its body, before the members are destroyed.
class StateEventsTest : public RoutedBattle {
 protected:
  StateEventsTest() : mateAgent(&mate) {
    Context().GetPlayers()[9] = &mateAgent;
    ViewState::calls.clear();
  }
  ~StateEventsTest() override {
    Context().GetPlayers().erase(9);
    Session().ClearTimeline();
  }
  // Sends one state event. An empty vector leaves its argument list unset instead of sending a
  // list of length zero, so Event(kRemote, 2, {}) covers the case of an absent list.
  void Event(int player, uint32_t kind, std::vector<uint64_t> a, std::vector<float> b = {}) {
    net::BattleMessage464 m;
    m.Data.Field1.value = static_cast<uint8_t>(player);
    m.Data.Field2.value = kind;
    if (!a.empty()) {
      m.Data.Field3.IntArgs.emplace();
      for (uint64_t v : a) m.Data.Field3.IntArgs->Add(net::NetU64(v));
    }
    if (!b.empty()) {
      m.Data.Field3.FloatArgs.emplace();
      for (float v : b) m.Data.Field3.FloatArgs->Add(net::NetF32(v));
    }
    Send(m);
  }
  void Value(uint64_t id, int32_t code, float value) {
    net::BattleMessage378 m;
    m.Data.Field1.value = id;
    m.Data.Field2 = code;
    m.Data.Field3.value = value;
    Send(m);
  }
  BlendCharacter mate{9, 1};
  RecordingLocalAgent mateAgent;
};

TEST_F(StateEventsTest, EachKindReachesItsTarget) {
  Event(9, 1, {1});
  Event(9, 1, {0}, {1.5f});
  EXPECT_EQ(mate.calls, (Calls{"blend 1 0.2", "blend 0 1.5"})) << "an empty second list blends for 0.2 s";

  // The argument is inverted on its way to the flag: 0 gives 1 and 1 gives 0. With no argument the
  // flag is 0, the same as for 1.
  Event(kRemote, 2, {0});
  Event(kRemote, 2, {1});
  Event(kRemote, 2, {});
  Event(kLocal, 2, {0});  // the local player's own relay
  EXPECT_EQ(remoteAgent.calls, (Calls{"state flag 1", "state flag 0", "state flag 0"}));

  Entity entity;
  Context().AddWorldObject(&entity);
  Event(kLocal, 11, {entity.GetId().value});  // one value: nothing
  // The second argument is 2^32 + 7, wider than the int32 that SetValue takes; keeping the low 32
  // bits leaves 7. The expected list has one entry, so the event before it set nothing.
  Event(kLocal, 11, {entity.GetId().value, 0x100000007ull});
  EXPECT_EQ(entity.values, std::vector<int32_t>{7}) << "the local player too; the low 32 bits";
  Context().RemoveWorldObject(entity.GetId());

  Item item;
  item.view = engine::GameObject::Create("view");
  item.view->AddComponent<ViewState>();
  Context().RegisterSceneItem(&item);
  Event(kRemote, 6, {item.GetId().value});
  Event(kRemote, 8, {item.GetId().value});
  Event(kRemote, 5, {});  // no item 0
  Event(kRemote, 4, {item.GetId().value});  // a kind that changes nothing
  EXPECT_EQ(ViewState::calls, (Calls{"6", "8"}));
  Context().UnregisterSceneItem(item.GetId());
  engine::Object::DestroyImmediate(item.view.get());
}

struct EventModule final : character::RemoteEventModule {
  using RemoteEventModule::RemoteEventModule;
  void HandleEvent(int32_t code, uint64_t value) override {
    events.push_back(std::to_string(code) + " " + std::to_string(value));
  }
  Calls events;
};

TEST_F(StateEventsTest, AnItemEventReachesTheOwnersEventModuleOfTheItem) {
  engine::Ref<engine::GameObject> holder = engine::GameObject::Create("remote");
  engine::Ref<character::RemoteCharacterAgent> owner = holder->AddComponent<character::RemoteCharacterAgent>();
  character::Equipment item(0, nullptr);
  EventModule module(*owner, item);
  // The agent gets the address of a local module. Setting it back to nullptr below covers the case
  // without a module and also drops that address in time.
  remoteAgent.controller = &module;
  // 0x30005 is 3 * 65536 + 5 = 196613, so the value arrives whole, not cut to 16 bits; an event
  // without arguments arrives as 0.
  Event(kRemote, 10, {0x30005});
  Event(kRemote, 10, {});
  Event(kLocal, 10, {5});  // the local player's own relay
  EXPECT_EQ(module.events, (Calls{"10 196613", "10 0"}));
  remoteAgent.controller = nullptr;
  Event(kRemote, 10, {5});  // no module of the item
  EXPECT_EQ(module.events.size(), 2u);
  engine::Object::DestroyImmediate(holder.get());  // the agent lets its modules go while they live
}

TEST_F(StateEventsTest, ValuesGoToTheTargetOfTheirIdKindAndAReplayPutsThemBack) {
  Item item;
  Context().RegisterSceneItem(&item);
  // Differs from the 0 of an unset code, so a rewind that merely cleared the value would be
  // caught.
  item.values[3] = 1.0f;
  Value(item.GetId().value, 3, 8.0f);
  EXPECT_FLOAT_EQ(item.values[3], 8.0f);
  // The value takes effect between 9 and 11 on the timeline: rewinding to 9 undoes it and playing
  // on to 11 applies it again.
  LiveAt(11);
  Rewind(9);
  EXPECT_FLOAT_EQ(item.values[3], 1.0f) << "the value it replaced";
  PlayTo(11);
  EXPECT_FLOAT_EQ(item.values[3], 8.0f);
  Context().UnregisterSceneItem(item.GetId());
  LiveAt(12);

  kestrel::testing::LogCapture log;
  Value(PackedIdUtil::Compose(9, 1, 0, 99), 3, 1.0f);
  EXPECT_EQ(log.Errors(), 1u) << "a missing scene item: " << log.Dump();

  Keyed keyed;
  Context().AddItemObject(&keyed);
  // Code 26 works the switch: 0 turns it off and 2 turns it on, so the value need not be exactly
  // 1.
  Value(keyed.GetId().value, 26, 0.0f);
  Value(keyed.GetId().value, 26, 2.0f);
  Value(keyed.GetId().value, 25, 0.0f);  // another code
  EXPECT_EQ(keyed.calls, (Calls{"off", "on"}));
  Context().RemoveItemObject(keyed.GetId());

  // Drops the error logged for the missing scene item, so the text looked for below can only come
  // from the move.
  log.Clear();
  net::BattleMessage610 move;
  move.Data.Field1.value = PackedIdUtil::Compose(7, 1, 2, 3);
  move.Data.Field2.value = 1.5f;
  Send(move);
  EXPECT_TRUE(log.Contains("no live entity")) << "a move of an entity that is not there: " << log.Dump();
}

}  // namespace
}  // namespace kestrel::battle::testing
