// The buff sound driver and the sound-group emitter over the sound engine stand-in.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleFixture.h"
#include "battle/BattleManager.h"
#include "battle/audio/AudioServices.h"
#include "battle/audio/EmitterFloorTracker.h"
#include "battle/audio/BuffEffectAudioDriver.h"
#include "battle/audio/SoundGroupEmitter.h"
#include "battle/buffs/BuffSet.h"
#include "battle/buffs/BuffTables.h"
#include "battle/commands/TargetInterfaces.h"
#include "battle/session/BattleAgents.h"
#include "core/PackedIdUtil.h"
#include "platform/SoundEngine.h"
#include "support/FrameDriver.h"
#include "ui/AudioHelper.h"

namespace kestrel::battle {
namespace {

// Checks how buff strength becomes sound: two global parameters, and an event when the level rises
// from zero or falls back to it. BuffAudioTest feeds levels to the driver by hand and also covers
// SoundGroupEmitter's registration. FocusedBuffAudioTest runs the whole path, from a buff on a
// character through the camera's target record to the driver's update in a frame. Both fixtures
// install their own recording sound engine and remove it again, because the installed engine is
// global.
class BuffAudioTest : public ::testing::Test {
 protected:
  BuffAudioTest() {
    driver.NewPlayer();
    platform::SoundEngine::Install(sound);
  }
  // The tracker is a singleton, so an entry left by a sound-group emitter would carry over into
  // the next test.
  ~BuffAudioTest() override {
    EmitterFloorTracker::GetInstance().Clear();
    platform::SoundEngine::Install(nullptr);
  }
  // Returns the values set for one parameter in the order they were set. Settings bound to an
  // emitter are left out, so the result shows the global scope only.
  std::vector<float> Values(uint32_t parameter) const {
    std::vector<float> out;
    for (const auto& p : sound->parameters()) {
      if (p.parameterId == parameter && !p.emitterId) out.push_back(p.value);
    }
    return out;
  }
  std::vector<uint32_t> Events() const {
    std::vector<uint32_t> out;
    for (const auto& p : sound->posted()) out.push_back(p.eventId);
    return out;
  }
  std::shared_ptr<platform::SoundEngineStandIn> sound = std::make_shared<platform::SoundEngineStandIn>();
  kestrel::testing::FrameDriver driver;
};

TEST_F(BuffAudioTest, TheLevelSetsItsParameterClampedAndPostsOnRiseAndFall) {
  auto go = engine::GameObject::Create("Hud");
  auto audio = go->AddComponent<BuffEffectAudioDriver>();
  // Starting from silence, 0 changes nothing. 0.4 is set and posts the rise, the repeated 0.4 is
  // ignored, 1.5 is clamped to 1 without a second rise, and the final 0 is set and posts the fall.
  for (float level : {0.0f, 0.4f, 0.4f, 1.5f, 0.0f}) audio->ApplyLevel(level);
  EXPECT_EQ(Values(BuffEffectAudioDriver::kLevelParameter), (std::vector<float>{0.4f, 1.0f, 0.0f}));
  EXPECT_EQ(Events(), (std::vector<uint32_t>{BuffEffectAudioDriver::kRiseEvent, BuffEffectAudioDriver::kFallEvent}));
  // The literal is under half the smallest positive float, so it rounds to 0. That equals the
  // current level, and the count stays at 3.
  audio->ApplyLevel(1e-46f);  // below the smallest positive float's step
  EXPECT_EQ(Values(BuffEffectAudioDriver::kLevelParameter).size(), 3u);

  // Presence is also sent only on a change: the second 1 is dropped.
  for (float presence : {1.0f, 1.0f, 0.0f}) audio->ApplyPresence(presence);
  EXPECT_EQ(Values(BuffEffectAudioDriver::kPresenceParameter), (std::vector<float>{1.0f, 0.0f}));

  BuffEffectAudioDriver::ResetParameters();
  EXPECT_EQ(Values(BuffEffectAudioDriver::kLevelParameter).back(), 0.0f);
  EXPECT_EQ(Values(BuffEffectAudioDriver::kPresenceParameter).back(), 0.0f);
  // Both getters must answer 0 when there is nothing to read, first without a battle manager and
  // then with one that has no focused view.
  EXPECT_EQ(BuffEffectAudioDriver::GetFocusedEffectLevel(), 0.0f) << "no session";
  BattleManager::Begin();
  EXPECT_EQ(BuffEffectAudioDriver::GetFocusedEffectPresence(), 0.0f) << "no focused view";
  BattleManager::End();

  // A driver that goes leaves both parameters silent.
  audio->ApplyLevel(0.7f);
  // The level was raised to 0.7 just before, so the zero read below can only come from the
  // driver's destruction.
  engine::Object::DestroyImmediate(go.get());
  EXPECT_EQ(Values(BuffEffectAudioDriver::kLevelParameter).back(), 0.0f);
  EXPECT_EQ(Values(BuffEffectAudioDriver::kPresenceParameter).back(), 0.0f);
}

// Adding the component registers its object with the floor tracker, and destroying the object
// takes the entry out again.
TEST_F(BuffAudioTest, AGroupEmitterIsRegisteredForItsLife) {
  auto go = engine::GameObject::Create("Speaker");
  auto emitter = go->AddComponent<SoundGroupEmitter>();
  emitter->soundGroupId = 4;
  EXPECT_TRUE(EmitterFloorTracker::GetInstance().Contains(go->GetInstanceID()));
  emitter->Play();  // a group without rows plays nothing
  // Destroy, unlike DestroyImmediate, takes effect in the course of the frame, so a frame has to
  // run before the checks.
  engine::Object::Destroy(engine::Ref<engine::Object>(go.get()));
  driver.Frame(0.1);
  // A destroyed object cannot be asked for its id, so 0 is used then. The count on the next line
  // shows that the tracker is empty.
  EXPECT_FALSE(EmitterFloorTracker::GetInstance().Contains(go ? go->GetInstanceID() : 0));
  EXPECT_EQ(EmitterFloorTracker::GetInstance().Count(), 0);
}

// One object fills the roles of character, battle object, buff view and agent, so the same pointer
// can be a player, a buff owner and the view of its own buffs.
struct Followed : IBattleCharacter, IBattleObject, IBuffView, IBattleAgent {
  Followed() : object(engine::GameObject::Create("followed")) {}
  // Owner 4 matches the key under which the test enters this character as a player.
  uint64_t GetPackedId() const override { return PackedIdUtil::ComposeKindOwner(10, 4); }
  int GetTeamId() const override { return 1; }
  bool IsDead() const override { return false; }
  ecs::PackedId GetId() const override { return ecs::PackedId(GetPackedId()); }
  BuffSet* GetBuffSet() override { return &buffs; }
  engine::Ref<engine::GameObject> GetGameObject() const override { return object; }
  engine::Ref<engine::Transform> GetTransform() const override { return object->transform(); }
  void ShowBuffEffect(const std::string&) override {}
  void HideBuffEffect(const std::string&) override {}
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return this; }
  engine::Ref<engine::GameObject> object;
  BuffSet buffs;
};

class FocusedBuffAudioTest : public testing::BattleFixture {
 protected:
  FocusedBuffAudioTest() { platform::SoundEngine::Install(sound); }
  ~FocusedBuffAudioTest() override { platform::SoundEngine::Install(nullptr); }
  // Returns the latest value of the parameter in any scope, or -1 if it was never set. The driver
  // clamps its level to at least 0, so -1 cannot be mistaken for a reported level.
  float Last(uint32_t parameter) const {
    float value = -1;
    for (const auto& p : sound->parameters())
      if (p.parameterId == parameter) value = p.value;
    return value;
  }
  std::shared_ptr<platform::SoundEngineStandIn> sound = std::make_shared<platform::SoundEngineStandIn>();
};

TEST_F(FocusedBuffAudioTest, TheDriverFollowsTheBuffsOfTheCharacterTheCameraFollows) {
  // Buff 1 needs a table row to have an effect on the sound; here columns 6 and 7 are both set to
  // 1.
  testing::ScopedBuffTables tables({{1, {0, [](config::BuffEffectRow& r) {
                                           r.SetColumn6(1);
                                           r.SetColumn7(1);
                                         }}}});
  Followed character;
  // The character is entered twice: as player 4, which the camera's target record names, and as an
  // owner of buffs.
  Context().GetPlayers()[4] = &character;
  Context().AddBuffOwner(&character);
  character.buffs.AddOrUpdate(1, BuffData{1, 0, 10, 0.6f}, &character);
  auto go = engine::GameObject::Create("Hud");
  auto audio = go->AddComponent<BuffEffectAudioDriver>();

  // The buff is already active, but without a camera target the level stays 0, and an unchanged 0
  // is not sent.
  driver.Frame(0.1);
  EXPECT_EQ(sound->parameters().size(), 0u) << "the camera follows nobody yet";

  Context().SetCameraTargetRecord(1, 4, ecs::PackedId(), false);
  EXPECT_FLOAT_EQ(BuffEffectAudioDriver::GetFocusedEffectLevel(), 0.6f);
  EXPECT_FLOAT_EQ(BuffEffectAudioDriver::GetFocusedEffectPresence(), 1.0f);
  // The getters read the buffs directly, while the parameters change only when the driver updates
  // in a frame.
  driver.Frame(0.1);
  EXPECT_FLOAT_EQ(Last(BuffEffectAudioDriver::kLevelParameter), 0.6f);
  EXPECT_FLOAT_EQ(Last(BuffEffectAudioDriver::kPresenceParameter), 1.0f);
  ASSERT_EQ(sound->posted().size(), 1u);
  EXPECT_EQ(sound->posted()[0].eventId, BuffEffectAudioDriver::kRiseEvent);

  // Removing the only buff brings level and presence to 0 in the next frame, and the level's drop
  // posts the fall event.
  character.buffs.Remove(1);
  driver.Frame(0.1);
  EXPECT_EQ(Last(BuffEffectAudioDriver::kLevelParameter), 0.0f);
  EXPECT_EQ(Last(BuffEffectAudioDriver::kPresenceParameter), 0.0f);
  ASSERT_EQ(sound->posted().size(), 2u);
  EXPECT_EQ(sound->posted()[1].eventId, BuffEffectAudioDriver::kFallEvent);

  // The character is a local variable while the context belongs to the fixture and lives longer,
  // so its pointers are taken out before the test returns.
  Context().SetCameraTargetRecord(0, 0, ecs::PackedId(), false);
  Context().RemoveBuffOwner(character.GetId());
  Context().GetPlayers().clear();
  engine::Object::DestroyImmediate(go.get());
}

}  // namespace
}  // namespace kestrel::battle
