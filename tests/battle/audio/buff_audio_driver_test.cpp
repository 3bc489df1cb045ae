// The buff sound driver and the sound-group emitter over the sound engine stand-in.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleManager.h"
#include "battle/audio/AudioServices.h"
#include "battle/audio/BuffEffectAudioDriver.h"
#include "battle/audio/SoundGroupEmitter.h"
#include "platform/SoundEngine.h"
#include "support/FrameDriver.h"
#include "ui/AudioHelper.h"

namespace kestrel::battle {
namespace {

class BuffAudioTest : public ::testing::Test {
 protected:
  BuffAudioTest() {
    driver.NewPlayer();
    platform::SoundEngine::Install(sound);
  }
  ~BuffAudioTest() override {
    EmitterRegistry::GetInstance().Clear();
    platform::SoundEngine::Install(nullptr);
  }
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
  for (float level : {0.0f, 0.4f, 0.4f, 1.5f, 0.0f}) audio->ApplyLevel(level);
  EXPECT_EQ(Values(BuffEffectAudioDriver::kLevelParameter), (std::vector<float>{0.4f, 1.0f, 0.0f}));
  EXPECT_EQ(Events(), (std::vector<uint32_t>{BuffEffectAudioDriver::kRiseEvent, BuffEffectAudioDriver::kFallEvent}));
  audio->ApplyLevel(1e-46f);  // below the smallest positive float's step
  EXPECT_EQ(Values(BuffEffectAudioDriver::kLevelParameter).size(), 3u);

  for (float presence : {1.0f, 1.0f, 0.0f}) audio->ApplyPresence(presence);
  EXPECT_EQ(Values(BuffEffectAudioDriver::kPresenceParameter), (std::vector<float>{1.0f, 0.0f}));

  BuffEffectAudioDriver::ResetParameters();
  EXPECT_EQ(Values(BuffEffectAudioDriver::kLevelParameter).back(), 0.0f);
  EXPECT_EQ(Values(BuffEffectAudioDriver::kPresenceParameter).back(), 0.0f);
  EXPECT_EQ(BuffEffectAudioDriver::GetFocusedEffectLevel(), 0.0f) << "no session";
  BattleManager::Begin();
  EXPECT_EQ(BuffEffectAudioDriver::GetFocusedEffectPresence(), 0.0f) << "no focused view";
  BattleManager::End();
}

TEST_F(BuffAudioTest, AGroupEmitterIsRegisteredForItsLife) {
  auto go = engine::GameObject::Create("Speaker");
  auto emitter = go->AddComponent<SoundGroupEmitter>();
  emitter->soundGroupId = 4;
  EXPECT_TRUE(EmitterRegistry::GetInstance().Contains(go->GetInstanceID()));
  emitter->Play();  // a group without rows plays nothing
  engine::Object::Destroy(engine::Ref<engine::Object>(go.get()));
  driver.Frame(0.1);
  EXPECT_FALSE(EmitterRegistry::GetInstance().Contains(go ? go->GetInstanceID() : 0));
  EXPECT_EQ(EmitterRegistry::GetInstance().Count(), 0);
}

}  // namespace
}  // namespace kestrel::battle
