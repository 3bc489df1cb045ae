// Modules 801 and 802: the one-shot timer event and the one extra sound bank
// the scripts name through event 20014.
#include <gtest/gtest.h>

#include "battle/match/BattleScriptModule.h"
#include "battle/match/SoundBankModule.h"
#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/EngineFixture.h"
#include "platform/SoundEngine.h"
#include "ui/AudioHelper.h"

namespace kestrel::battle {
namespace {

class MatchModulesTest : public engine::testing::EngineTest {
 protected:
  MatchModulesTest() {
    platform::SoundEngine::Install(sound);
    ui::AudioHelper::SetSoundSwitch([] { return true; });
    EventMessenger::AddListener(EventIds::At(BattleScriptModule::kTimerEvent), counter);
  }
  ~MatchModulesTest() override {
    EventMessenger::RemoveListener(EventIds::At(BattleScriptModule::kTimerEvent), counter);
    ui::AudioHelper::SetSoundSwitch(nullptr);
    platform::SoundEngine::Install(nullptr);
  }
  BattleScriptModule& Module() { return BattleScriptModule::GetInstance(); }
  int FramesUntilFired(int frames) {
    for (int i = 1; i <= frames; ++i) {
      Frame(0.1);
      const int before = fired;
      Module().Update();
      if (fired > before) return i;
    }
    return 0;
  }
  std::shared_ptr<platform::SoundEngineStandIn> sound = std::make_shared<platform::SoundEngineStandIn>();
  int fired = 0;
  Callback<> counter{[this] { ++fired; }};
};

TEST_F(MatchModulesTest, TheTimerFiresOnceOnTheFirstFramePastItsDeadline) {
  const int start = fired;
  EXPECT_EQ(FramesUntilFired(5), 0) << "never started: nothing";
  Module().StartTimer(0);
  EXPECT_EQ(FramesUntilFired(5), 1);
  EXPECT_EQ(FramesUntilFired(5), 0) << "once per start";
  Module().StartTimer(-3);
  EXPECT_EQ(FramesUntilFired(5), 1);
  Module().StartTimer(0.45f);
  EXPECT_EQ(FramesUntilFired(10), 5);
  Module().StartTimer(0.25f);
  Frame(0.1);
  Module().Update();
  Module().StartTimer(0.25f);  // a second start moves the deadline
  EXPECT_EQ(FramesUntilFired(10), 3);
  EXPECT_EQ(fired - start, 4);
}

TEST_F(MatchModulesTest, OneExtraBankIsKeptByName) {
  SoundBankModule& banks = SoundBankModule::GetInstance();
  engine::EnumeratorPtr init = banks.Init();
  ASSERT_TRUE(init);
  EventMessenger::Broadcast<std::string>(EventIds::At(SoundBankModule::kBankRequestEvent), "Early");
  EXPECT_TRUE(sound->bankLoads().empty()) << "not listening before its first frame passed";
  while (init->MoveNext()) {
  }
  auto request = [](const std::string& name) {
    EventMessenger::Broadcast<std::string>(EventIds::At(SoundBankModule::kBankRequestEvent), name);
  };
  request("A");
  request("A");
  EXPECT_EQ(sound->bankLoads(), (std::vector<std::string>{"A"}));
  const uint32_t a = banks.GetCurrentBank().second;
  request("B");
  EXPECT_EQ(sound->bankUnloads(), (std::vector<uint32_t>{a}));
  EXPECT_EQ(banks.GetCurrentBank().first, "B");
  request("");
  EXPECT_EQ(sound->bankUnloads().size(), 2u);
  EXPECT_EQ(banks.GetCurrentBank(), (std::pair<std::string, uint32_t>{"", 0}));
  sound->FailBank("C", platform::ISoundEngine::kBankNotFound);
  request("C");
  EXPECT_EQ(banks.GetCurrentBank().first, "") << "a failed load records none";
  request("D");
  EXPECT_EQ(sound->bankUnloads().size(), 2u) << "nothing to unload after a failed load";
  banks.Release();
  request("E");
  EXPECT_EQ(banks.GetCurrentBank().first, "D") << "not listening after Release";
  request("");  // (not heard)
  banks.OnBankRequested("");
}

}  // namespace
}  // namespace kestrel::battle
