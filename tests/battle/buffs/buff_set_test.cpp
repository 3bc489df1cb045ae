// Buff sets: memberships per effect kind, derived values, sounds and visual
// effects per distinct value, presentation and the per-frame sound parameters.

#include "battle/buffs/BuffSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/BattleFixture.h"
#include "battle/audio/BuffEffectAudioDriver.h"
#include "battle/buffs/BuffTables.h"
#include "battle/commands/TargetInterfaces.h"
#include "battle/session/BattleAgents.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/effects/Effects.h"
#include "battle/effects/ScreenEffectTriggers.h"
#include "config/SampleTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/motion_tables.gen.h"
#include "net/battle/messages/data.gen.h"
#include "config/tables/interface_tables.gen.h"
#include "session/AssetProvider.h"
#include "session/MaterialCache.h"
#include "session/ScreenEffectSlots.h"
#include "core/PackedIdUtil.h"
#include "engine/Behaviour.h"
#include "platform/SoundEngine.h"
#include "platform/SoundStandIn.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"
#include "ui/AudioHelper.h"

namespace kestrel::battle {
namespace {

using config::BuffEffectRow;
using testing::BattleFixture;
using testing::ScopedBuffTables;

// Minimal buff owner that holds a real BuffSet and hands itself out as the battle object. Each
// show or hide call is appended to shown as text in call order, so one vector comparison checks
// names, order and count. The default id is composed from kind 3 and owner 1, which is why a test
// can tie it to a character by filing an agent under player 1.
struct Owner : IBattleObject, IBuffView {
  explicit Owner(uint64_t id = PackedIdUtil::ComposeKindOwner(3, 1)) : id(id) {
    object = engine::GameObject::Create("owner");
  }
  ecs::PackedId GetId() const override { return id; }
  BuffSet* GetBuffSet() override { return &buffs; }
  engine::Ref<engine::GameObject> GetGameObject() const override { return object; }
  engine::Ref<engine::Transform> GetTransform() const override { return object->transform(); }
  void ShowBuffEffect(const std::string& name) override { shown.push_back("show " + name); }
  void HideBuffEffect(const std::string& name) override { shown.push_back("hide " + name); }
  ecs::PackedId id;
  BuffSet buffs;
  engine::Ref<engine::GameObject> object;
  std::vector<std::string> shown;
};

// Does nothing but hand out its character. It holds a plain pointer, so the character must outlive
// the agent.
struct Agent : IBattleAgent {
  IBattleCharacter* c;
  explicit Agent(IBattleCharacter* ch) : c(ch) {}
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return c; }
};

/// Player 4 of team 1, its agent and its buff owner, filed with the context while it lives.
struct PlayerFour {
  struct Character : IBattleCharacter {
    uint64_t GetPackedId() const override { return PackedIdUtil::ComposeKindOwner(10, 4); }
    int GetTeamId() const override { return 1; }
    bool IsDead() const override { return false; }
  } character;
  // The order of these members matters: agent takes the address of character and owner takes its
  // packed id from it, so character has to be constructed first. Sharing one id is what ties the
  // buff owner to the player.
  Agent agent{&character};
  Owner owner{character.GetPackedId()};
  BattleContext& context;
  // Player key 4 and the character's team 1 are the pair that tests pass to SetCameraTargetRecord
  // to make the camera follow this owner.
  explicit PlayerFour(BattleContext& c) : context(c) {
    context.GetPlayers()[4] = &agent;
    context.AddBuffOwner(&owner);
  }
  // The context outlives this object and was given pointers to its members, so both entries are
  // taken out again before those members die.
  ~PlayerFour() {
    context.RemoveBuffOwner(owner.GetId());
    context.GetPlayers().erase(4);
  }
};

class BuffSetTest : public BattleFixture {
 protected:
  // The duration is fixed at 10 seconds, so a buff ends at start + 10. The brace order is config
  // id, start time, duration, value.
  BuffData Data(int config, float start = 0, float value = 0) { return BuffData{config, start, 10, value}; }
  // Keeps posting order and repeats, so a comparison also catches a sound that is posted twice or
  // too early.
  std::vector<uint32_t> Posted() const {
    std::vector<uint32_t> ids;
    for (const auto& p : sound.standIn->posted()) ids.push_back(p.eventId);
    return ids;
  }
  // Declared before owner, so it is destroyed after it and is still in place while the owner's
  // buffs go away.
  platform::testing::ScopedSoundStandIn sound;
  Owner owner;
};

// One buff id goes through three configs. Configs 1 and 2 both set column 8, so the first update
// keeps the blocking membership; config 3 leaves it unset, so the second update has to drop it
// while the buff itself stays in the set.
TEST_F(BuffSetTest, UpdatesKeepMembershipsAndALostColumnTakesTheBuffOut) {
  ScopedBuffTables tables({{1, {0, [](BuffEffectRow& r) { r.SetColumn8(1); }}},
                           {2, {0, [](BuffEffectRow& r) { r.SetColumn8(1); }}},
                           {3, {0, [](BuffEffectRow& r) { r.SetColumn11(1); }}}});
  std::vector<std::string> events;
  owner.buffs.BuffAdded.Add([&](Buff* const& b) { events.push_back("added " + std::to_string(b->GetId())); });
  owner.buffs.BuffUpdated.Add([&](Buff* const& b) { events.push_back("updated " + std::to_string(b->GetId())); });
  // Has the same id as owner but is a different object, so the pointer comparison below can tell
  // which of the two the buff kept.
  Owner other;
  owner.buffs.AddOrUpdate(7, Data(1), &owner);
  owner.buffs.AddOrUpdate(7, Data(2, 4, 0.5f), &other);  // only the data changes
  EXPECT_EQ(events, (std::vector<std::string>{"added 7", "updated 7"}));
  const Buff* buff = owner.buffs.Find(7);
  EXPECT_EQ(buff->GetOwner(), &owner) << "the owner of an update is ignored";
  // The update's start time replaces the old one: 4 + 10 = 14, where the first data would have
  // given 10.
  EXPECT_FLOAT_EQ(buff->GetEndTime(), 14.0f);
  EXPECT_TRUE(owner.buffs.HasBlockingEffect());

  owner.buffs.AddOrUpdate(7, Data(3), &owner);  // the new effect row does not block
  EXPECT_FALSE(owner.buffs.HasBlockingEffect()) << "the last blocking buff left";
  EXPECT_EQ(owner.buffs.Count(), 1);
}

// Each row sets just the columns its derived value needs, so buffs added for one value leave the
// others alone and a single set can serve the whole test.
TEST_F(BuffSetTest, DerivedValues) {
  ScopedBuffTables tables({{1, {0, [](BuffEffectRow& r) { r.SetColumn22(2); }}},
                           {2, {0, [](BuffEffectRow& r) { r.SetColumn22(5); }}},
                           {3, {0, [](BuffEffectRow& r) { r.SetColumn11(1); r.SetColumn6(1); }}},
                           {4, {0, [](BuffEffectRow& r) { r.SetColumn7(1); r.SetColumn20(9); r.SetColumn21(4); }}}});
  // An empty set gives neutral results: 1 for the screen level and for the multiplier, 0 for the
  // peak and the first state value.
  EXPECT_FLOAT_EQ(owner.buffs.GetScreenLevel(), 1.0f);
  EXPECT_FLOAT_EQ(owner.buffs.GetMultiplier(), 1.0f);
  EXPECT_FLOAT_EQ(owner.buffs.GetPeakValue(), 0.0f);
  EXPECT_EQ(owner.buffs.GetFirstStateValue(), 0);

  owner.buffs.AddOrUpdate(1, Data(1), &owner);
  owner.buffs.AddOrUpdate(2, Data(2), &owner);
  // The level is 1 plus the column 22 of a single buff, not of their sum: rows with 2 and 5 give 1
  // + 5 = 6, not 8. Once the 5 is gone the remaining 2 gives 3.
  EXPECT_FLOAT_EQ(owner.buffs.GetScreenLevel(), 6.0f);
  owner.buffs.Remove(2);
  EXPECT_FLOAT_EQ(owner.buffs.GetScreenLevel(), 3.0f);

  owner.buffs.AddOrUpdate(10, Data(3, 0, 0.5f), &owner);
  owner.buffs.AddOrUpdate(11, Data(3, 0, -0.25f), &owner);
  // The factors 1 + value are multiplied, not added: (1 + 0.5) * (1 - 0.25) = 1.125, while adding
  // the values would give 1.25.
  EXPECT_FLOAT_EQ(owner.buffs.GetMultiplier(), 1.125f);
  EXPECT_FLOAT_EQ(owner.buffs.GetPeakValue(), 0.5f);
  owner.buffs.Remove(10);
  EXPECT_FLOAT_EQ(owner.buffs.GetPeakValue(), 0.0f) << "only negative values: 0";

  // Presence depends on a buff with column 7 being there, not on its value: buff 12 carries value
  // 0 and still raises it from 0 to 1. The buffs with column 6 that came before do not count for
  // it.
  EXPECT_FLOAT_EQ(owner.buffs.GetPresence(), 0.0f);
  owner.buffs.AddOrUpdate(12, Data(4), &owner);
  EXPECT_FLOAT_EQ(owner.buffs.GetPresence(), 1.0f);
  EXPECT_EQ(owner.buffs.GetFirstStateValue(), 9);
  EXPECT_EQ(owner.buffs.GetFirstInteractionValue(), 4);
}

// The current value is value + rate * (now - start). With the rate of 0.5 from the config row, a
// buff that started at 8 and is read at 10 has 0.25 + 0.5 * 2 = 1.25. The multiplier uses this
// grown value, not the received one, hence 1 + 1.25 = 2.25.
TEST_F(BuffSetTest, CurrentValuesGrowWithTheSessionClock) {
  ScopedBuffTables tables({{1, {0.5f, [](BuffEffectRow& r) { r.SetColumn11(1); }}}});
  LiveAt(10);
  owner.buffs.AddOrUpdate(1, Data(1, 8, 0.25f), &owner);
  EXPECT_FLOAT_EQ(owner.buffs.Find(1)->GetCurrentValue(), 1.25f);
  EXPECT_FLOAT_EQ(owner.buffs.GetMultiplier(), 2.25f);
}

// The message has no start time that survives into the data, so the session clock supplies it: 12.
// The duration arrives in milliseconds and is kept in seconds, 2500 becoming 2.5, while the value
// 0.75 passes through unchanged.
TEST_F(BuffSetTest, AReceivedEntryStartsAtTheSessionsNow) {
  LiveAt(12);
  net::BattleData28 entry;
  entry.Field3.SetValue(4);
  entry.Field4 = net::NetF32(0.75f);
  entry.Field5 = net::NetF32(2500.0f);
  const BuffData data = BuffData::FromMessage(entry);
  EXPECT_EQ(data, (BuffData{4, 12.0f, 2.5f, 0.75f}));
}

// Two buffs name different motion speed rows through column 17. The one added last decides, and
// removing it brings back the row of the earlier buff instead of clearing the result. The row is
// null again once neither is left.
TEST_F(BuffSetTest, TheLaterMotionSpeedBuffRules) {
  std::vector<config::MotionSpeedRow> rows(2);
  rows[0].SetId(31);
  rows[1].SetId(32);
  auto table = std::make_shared<config::MotionSpeedTable>();
  table->SetRows(rows);
  // The table sits in static storage, so the test fills it before any buff looks up a row and
  // empties it at the end to keep the rows out of later tests.
  config::ConfigTables::SetMotionSpeedTable(table);
  ScopedBuffTables tables({{1, {0, [](BuffEffectRow& r) { r.SetColumn17(31); }}},
                           {2, {0, [](BuffEffectRow& r) { r.SetColumn17(32); }}}});
  EXPECT_EQ(owner.buffs.GetMotionSpeedRow(), nullptr);
  owner.buffs.AddOrUpdate(1, Data(1), &owner);
  owner.buffs.AddOrUpdate(2, Data(2), &owner);
  ASSERT_NE(owner.buffs.GetMotionSpeedRow(), nullptr);
  EXPECT_EQ(owner.buffs.GetMotionSpeedRow()->GetId(), 32);
  owner.buffs.Remove(2);
  EXPECT_EQ(owner.buffs.GetMotionSpeedRow()->GetId(), 31);
  owner.buffs.Remove(1);
  EXPECT_EQ(owner.buffs.GetMotionSpeedRow(), nullptr);
  config::ConfigTables::SetMotionSpeedTable(nullptr);
}

// Both buffs use config 1 and so share one start text and one stop text. The sound is counted per
// text, not per buff: the second add posts nothing, the first removal posts nothing, and the stop
// comes with the second removal.
TEST_F(BuffSetTest, ASoundTextStartsWithTheFirstBuffAndStopsWithTheLast) {
  ScopedBuffTables tables({{1, {0, [](BuffEffectRow& r) {
                                  r.SetColumn13("Buff_Start");
                                  r.SetColumn14("Buff_Stop");
                                }}}});
  // Posted events carry numeric ids, so the names are turned into ids the same way before
  // comparing.
  const uint32_t start = platform::SoundIdFromName("Buff_Start");
  const uint32_t stop = platform::SoundIdFromName("Buff_Stop");
  owner.buffs.AddOrUpdate(1, Data(1), &owner);
  owner.buffs.AddOrUpdate(2, Data(1), &owner);
  EXPECT_EQ(Posted(), (std::vector<uint32_t>{start}));
  owner.buffs.Remove(1);
  EXPECT_EQ(Posted().size(), 1u);
  owner.buffs.Remove(2);
  EXPECT_EQ(Posted(), (std::vector<uint32_t>{start, stop}));
}

// Column 15 is the parameter id and column 16 its rest value. No camera target is recorded here,
// so Update sends 0.1 and not the buff's own 0.6.
TEST_F(BuffSetTest, SoundParametersFollowTheCameraTargetAndRestOtherwise) {
  ScopedBuffTables tables({{1, {0, [](BuffEffectRow& r) {
                                  r.SetColumn15(77);
                                  r.SetColumn16(0.1f);
                                }}}});
  owner.buffs.AddOrUpdate(1, Data(1, 0, 0.6f), &owner);
  owner.buffs.Update();
  // Guards the calls to back() below, which are undefined on an empty vector.
  ASSERT_FALSE(sound.standIn->parameters().empty());
  EXPECT_FLOAT_EQ(sound.standIn->parameters().back().value, 0.1f) << "not followed: the rest value";
  owner.buffs.Remove(1);
  EXPECT_EQ(sound.standIn->parameters().back().parameterId, 77u);
  EXPECT_FLOAT_EQ(sound.standIn->parameters().back().value, 0.1f) << "the removal rests the parameter";
}

// Removal raises two events per buff: BuffRemoving with the buff itself and BuffRemoved with just
// its id. The second half covers config ids without a row, which behave differently for a new buff
// and for one already in the set.
TEST_F(BuffSetTest, ClearRaisesEveryRemovalAndAMissingConfigRowRemovesTheBuff) {
  // A null setup leaves the effect row at its defaults except for its id, so these buffs join the
  // set without any effect.
  ScopedBuffTables tables({{1, {0, nullptr}}});
  int removing = 0;
  std::vector<uint32_t> removed;
  owner.buffs.BuffRemoving.Add([&](Buff* const&) { ++removing; });
  owner.buffs.BuffRemoved.Add([&](const uint32_t& id) { removed.push_back(id); });
  // Clearing an empty set raises no event.
  owner.buffs.Clear();
  EXPECT_EQ(removing, 0);
  owner.buffs.AddOrUpdate(1, Data(1), &owner);
  owner.buffs.AddOrUpdate(2, Data(1), &owner);
  owner.buffs.Clear();
  EXPECT_EQ(removing, 2);
  EXPECT_EQ(removed, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(owner.buffs.Count(), 0);

  // Capturing starts here so that three errors are counted: the refused add of buff 3, the update
  // of buff 4 to config 999, and the removal of buff 5, which was never added.
  kestrel::testing::LogCapture log;
  owner.buffs.AddOrUpdate(3, Data(999), &owner);
  EXPECT_FALSE(owner.buffs.Contains(3)) << "a config without a row is refused";
  owner.buffs.AddOrUpdate(4, Data(1), &owner);
  owner.buffs.AddOrUpdate(4, Data(999), &owner);
  EXPECT_FALSE(owner.buffs.Contains(4)) << "an update to a config without a row removes the buff";
  owner.buffs.Remove(5);
  EXPECT_EQ(log.Errors(), 3u);
}

// Column 5 is the tag, columns 9 and 10 the names passed to the show and hide calls. Buffs 1 and 2
// both begin with config 1 and therefore share tag 3.
TEST_F(BuffSetTest, TagsAndPresentation) {
  ScopedBuffTables tables({{1, {0, [](BuffEffectRow& r) {
                                  r.SetColumn5(3);
                                  r.SetColumn9("glow");
                                  r.SetColumn10("unglow");
                                }}},
                           {2, {0, [](BuffEffectRow& r) { r.SetColumn5(4); }}}});
  EXPECT_FALSE(owner.buffs.HasTag(3));
  owner.buffs.AddOrUpdate(1, Data(1), &owner);
  owner.buffs.AddOrUpdate(2, Data(1), &owner);
  EXPECT_TRUE(owner.buffs.HasTag(3));
  EXPECT_EQ(owner.buffs.TryGetTagged(3)->size(), 2u);
  // The first tagged buff is the one that joined earlier, and when it moves away the next one
  // takes its place.
  EXPECT_EQ(owner.buffs.TryGetFirstTagged(3)->GetId(), 1u);
  owner.buffs.AddOrUpdate(1, Data(2), &owner);  // moves to tag 4
  EXPECT_EQ(owner.buffs.TryGetFirstTagged(3)->GetId(), 2u);
  EXPECT_EQ(owner.buffs.TryGetFirstTagged(4)->GetId(), 1u);
  owner.buffs.Remove(2);
  EXPECT_FALSE(owner.buffs.HasTag(3)) << "an emptied tag list goes";
  EXPECT_EQ(owner.buffs.TryGetTagged(3), nullptr);
  // Shows are per buff, not per name, so glow appears twice. There is a single hide, although buff
  // 1 left config 1 by an update and buff 2 by a removal.
  EXPECT_EQ(owner.shown, (std::vector<std::string>{"show glow", "show glow", "hide unglow"}));

  // A character of config 110 never shows buff presentation.
  struct NoShow : IBattleCharacter {
    uint64_t GetPackedId() const override { return 1; }
    int GetTeamId() const override { return 1; }
    bool IsDead() const override { return false; }
    int32_t GetSpawnConfigId() const override { return Buff::kNoPresentationConfig; }
  } character;
  Agent agent(&character);
  // Filed under player 1 because the owner below has owner number 1 in its id; that is how the set
  // gets from the buff owner to this character's spawn config.
  Context().GetPlayers()[1] = &agent;
  Owner hidden(PackedIdUtil::ComposeKindOwner(3, 1));
  hidden.buffs.AddOrUpdate(9, Data(1), &hidden);
  hidden.buffs.Remove(9);
  EXPECT_TRUE(hidden.shown.empty());
  // The agent is a local of this test, so its pointer must not stay behind in the context.
  Context().GetPlayers().clear();
}

// Adding a buff with a screen effect enables the camera mount, and applying the effect writes the
// buff's value into the material property named by column 4. A value of 1.7 arrives there as 1.
TEST_F(BuffSetTest, ScreenEffectsSwitchTheCameraMountOnAndClampTheirIntensity) {
  ScopedBuffTables tables({{1, {0, [](BuffEffectRow& r) { r.SetColumn3(5); r.SetColumn4("_Strength"); }}}});
  auto mountObject = engine::GameObject::Create("mount");
  auto mount = mountObject->AddComponent<engine::Behaviour>();
  // Starts disabled so that the check after the add proves the buff switched it on.
  mount->SetEnabled(false);
  BattleManager::GetInstance()->SetCameraMount(mount);
  // Null before the first screen effect, but an empty list after the last one is removed, so
  // callers have to handle both.
  EXPECT_EQ(owner.buffs.GetScreenEffects(), nullptr);
  owner.buffs.AddOrUpdate(1, Data(1, 0, 1.7f), &owner);
  EXPECT_TRUE(mount->enabled());
  ASSERT_EQ(owner.buffs.GetScreenEffects()->size(), 1u);
  // The material row is registered after the buff was added: the add gets by without it, and Apply
  // is the step that needs it.
  config::ConfigRow65 material;
  material.SetId(5);
  auto materials = std::make_shared<config::ConfigTable65>();
  materials->SetRows({material});
  config::ConfigTables::SetConfigTable65(materials);
  // The set hands out its effects as const and Apply is not a const method, hence the cast.
  // Applying by hand stands in for the mount's per-frame step.
  for (auto& [buff, effect] : *owner.buffs.GetScreenEffects()) const_cast<BuffScreenEffect&>(effect).Apply();
  EXPECT_TRUE(session::ScreenEffectSlots::GetInstance().IsActive(5));
  EXPECT_FLOAT_EQ(session::MaterialCache::GetInstance().Get(5)->GetFloat("_Strength"), 1.0f) << "clamped to 1";
  // Slots and material cache are singletons, so what this test activated is cleared before the
  // next one runs.
  session::ScreenEffectSlots::GetInstance().Clear();
  session::MaterialCache::GetInstance().Clear();
  config::ConfigTables::SetConfigTable65(nullptr);
  owner.buffs.Remove(1);
  EXPECT_TRUE(owner.buffs.GetScreenEffects()->empty());
}

// The camera mount the buff switches on is the real per-frame step: each frame it shows the
// followed character's buff screen effects, and it switches itself off once there are none.
TEST_F(BuffSetTest, TheCameraMountShowsTheFollowedCharactersBuffScreenEffectsEachFrame) {
  ScopedBuffTables tables({{1, {0, [](BuffEffectRow& r) { r.SetColumn3(5); }}}});
  config::ConfigRow65 material;
  material.SetId(5);
  // The slot is the index in the bank: material 5 with slot 2 is expected at FirstBank()[2].
  material.SetSlot(2);
  auto materials = std::make_shared<config::ConfigTable65>();
  materials->SetRows({material});
  config::ConfigTables::SetConfigTable65(materials);
  kestrel::testing::FrameDriver driver;
  driver.NewPlayer();
  auto mount = engine::GameObject::Create("CameraRoot")->AddComponent<FocusedBuffEffects>();
  BattleManager::GetInstance()->SetCameraMount(mount);
  // With no followed character the mount's first frame finds nothing and disables it, which lets
  // the later check show that adding the buff enables it again.
  driver.Frame(0.02);
  EXPECT_FALSE(mount->enabled()) << "nothing to show yet";

  PlayerFour four(Context());
  Owner& followed = four.owner;
  // Team 1 and player 4 match PlayerFour, so from here on its set is the followed one.
  Context().SetCameraTargetRecord(1, 4, ecs::PackedId(), false);
  session::ScreenEffectSlots& slots = session::ScreenEffectSlots::GetInstance();
  followed.buffs.AddOrUpdate(1, Data(1, 0, 1.0f), &followed);
  EXPECT_TRUE(mount->enabled());
  driver.Frame(0.02);
  EXPECT_TRUE(slots.IsActive(5));
  EXPECT_EQ(slots.FirstBank()[2], 5);
  // Emptying the slots by hand separates a fresh activation in the next frame from one left over
  // from the frame before.
  slots.Clear();
  driver.Frame(0.02);
  EXPECT_TRUE(slots.IsActive(5)) << "shown again in the next frame";

  followed.buffs.Remove(1);
  // The slots are cleared after the removal too; otherwise material 5 could still be active from
  // the last frame and the check would say nothing about this one.
  slots.Clear();
  driver.Frame(0.02);
  EXPECT_FALSE(slots.IsActive(5));
  EXPECT_FALSE(mount->enabled());
  BattleManager::GetInstance()->SetCameraMount(nullptr);
  session::MaterialCache::GetInstance().Clear();
  config::ConfigTables::SetConfigTable65(nullptr);
}

// One buff feeds three readers: column 6 the effect level, column 7 the presence, and column 15
// the sound parameter. The focused values stay at null and 0 until a camera target is recorded,
// even though the buff is already running.
TEST_F(BuffSetTest, TheFollowedCharactersSetFeedsTheSoundParametersAndTheBuffSoundDriver) {
  ScopedBuffTables tables({{1, {0, [](BuffEffectRow& r) {
                                  r.SetColumn6(1);
                                  r.SetColumn7(1);
                                  r.SetColumn15(77);
                                  r.SetColumn16(0.1f);
                                }}}});
  PlayerFour four(Context());
  Owner& followed = four.owner;
  followed.buffs.AddOrUpdate(1, Data(1, 0, 0.6f), &followed);
  EXPECT_EQ(BuffSet::GetFocusedSet(), nullptr) << "the camera follows nobody";
  EXPECT_EQ(BuffEffectAudioDriver::GetFocusedEffectLevel(), 0.0f);

  Context().SetCameraTargetRecord(1, 4, ecs::PackedId(), false);
  EXPECT_EQ(BuffSet::GetFocusedSet(), &followed.buffs);
  // The rate is 0, so the current value stays at the 0.6 it was added with.
  EXPECT_FLOAT_EQ(BuffEffectAudioDriver::GetFocusedEffectLevel(), 0.6f);
  EXPECT_FLOAT_EQ(BuffEffectAudioDriver::GetFocusedEffectPresence(), 1.0f);
  // The same columns as in the unfollowed case gave the rest value 0.1; being followed is what
  // makes Update send the buff's own value.
  followed.buffs.Update();
  EXPECT_FLOAT_EQ(sound.standIn->parameters().back().value, 0.6f) << "followed: the current value";

}

/// Answers every prefab name with one empty game object per name.
class PrefabSource final : public session::IAssetSource {
 public:
  // The source owns the prefabs it made and destroys them at once, without waiting for a frame to
  // end.
  ~PrefabSource() override {
    for (auto& [name, go] : prefabs)
      if (go) engine::Object::DestroyImmediate(go.get());
  }
  // A repeated name returns the object made for it the first time. The mesh renderer is added
  // because the colour is written to a renderer's property block, and without one the test would
  // have nothing to read.
  engine::Ref<engine::Object> Load(const std::string& name, const std::type_info&) override {
    engine::Ref<engine::GameObject>& go = prefabs[name];
    if (!go) {
      go = engine::GameObject::Create(name);
      go->AddComponent<engine::MeshRenderer>();
    }
    return go;
  }
  bool IsLoaded(const std::string&, const std::type_info&) override { return false; }
  engine::Ref<engine::Object> LoadResource(const std::string&, const std::type_info&) override { return nullptr; }
  void Record(const std::string&, const std::type_info&, engine::Ref<engine::Object>) override {}
  std::map<std::string, engine::Ref<engine::GameObject>> prefabs;
};

// Column 19 of the effect row picks a look row, and buffs with the same value share one effect.
// The look gives the effect id, the colour property and two colours, between which the value of
// the buff holding the effect blends.
TEST_F(BuffSetTest, OneVisualEffectPerDistinctValueColouredByItsBuff) {
  config::testing::ScopedSampleTables sample;  // effect 42: a spark
  auto source = std::make_shared<PrefabSource>();
  session::AssetProvider::GetInstance().SetSource(source);
  auto scene = engine::GameObject::Create("battle");
  // EffectManager is a component and is reached later through GetInstance, so it needs a living
  // game object before the first buff is added.
  scene->AddComponent<EffectManager>();
  config::ConfigRow15 look;
  look.SetColumn0(8);
  look.SetColumn1(42);
  look.SetColumn2("_Tint");
  look.SetColumn3(config::FloatArray{0, 0, 0, 0});
  look.SetColumn4(config::FloatArray{1, 0.5f, 0, 1});
  auto looks = std::make_shared<config::ConfigTable15>();
  looks->SetRows({look});
  config::ConfigTables::SetConfigTable15(looks);
  ScopedBuffTables tables({{1, {0, [](BuffEffectRow& r) { r.SetColumn19(8); }}},
                           {2, {0, [](BuffEffectRow& r) { r.SetColumn19(99); }}}});  // 99: no look row

  owner.buffs.AddOrUpdate(1, Data(1, 0, 0.5f), &owner);
  owner.buffs.AddOrUpdate(2, Data(1, 0, 0.25f), &owner);
  owner.buffs.AddOrUpdate(3, Data(2), &owner);
  ASSERT_EQ(owner.buffs.GetVfx().size(), 1u) << "one effect for value 8, none without a look row";
  std::shared_ptr<EffectObject> effect = owner.buffs.GetVfx().at(8).effect;
  ASSERT_TRUE(effect);
  // Being a child of the owner's transform makes the effect move with the owner.
  EXPECT_EQ(effect->GetGameObject()->transform()->parent(), owner.object->transform());

  owner.buffs.Update();
  // The true argument includes inactive children, so the renderer is found whether or not the
  // effect is active.
  auto renderer = effect->GetGameObject()->GetComponentInChildren<engine::Renderer>(true);
  ASSERT_TRUE(renderer);
  engine::MaterialPropertyBlock block;
  renderer->GetPropertyBlock(block);
  // Buff 1 supplies the value 0.5, halfway from {0, 0, 0, 0} to {1, 0.5, 0, 1}, which gives 0.5
  // and 0.25. Buff 2 with its 0.25 would have given 0.25 and 0.125.
  EXPECT_FLOAT_EQ(block.GetVector("_Tint").x, 0.5f);
  EXPECT_FLOAT_EQ(block.GetVector("_Tint").y, 0.25f);

  owner.buffs.Remove(1);  // the spawning buff leaves first: the effect stays with buff 2
  ASSERT_EQ(owner.buffs.GetVfx().size(), 1u);
  EXPECT_EQ(owner.buffs.GetVfx().at(8).buff->GetId(), 2u);
  owner.buffs.Remove(2);
  EXPECT_TRUE(owner.buffs.GetVfx().empty());

  // The order matters: running effects are cleared while the manager still exists, then the pooled
  // ones, and after that the scene object that carries the manager is destroyed.
  EffectManager::GetInstance()->ClearAll();
  EffectPool::Clear();
  engine::Object::DestroyImmediate(scene.get());
  session::AssetProvider::GetInstance().SetSource(nullptr);
  config::ConfigTables::SetConfigTable15(nullptr);
}

}  // namespace
}  // namespace kestrel::battle
