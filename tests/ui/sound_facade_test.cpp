#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "platform/SoundEngine.h"
#include "ui/AudioHelper.h"
#include "ui/SoundBankSwitcher.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

class SoundFacadeTest : public UiTestBase {
 protected:
  ~SoundFacadeTest() override {
    AudioHelper::SetSoundSwitch(nullptr);
    SoundBankSwitcher::GetInstance().SwitchBank("");
  }
  platform::SoundEngineStandIn& Engine() { return *platform::SoundEngine::StandIn(); }
  // The lambda keeps its own copy of the flag, so the stored function stays valid after this call
  // returns.
  void SetOn(bool on) {
    AudioHelper::SetSoundSwitch([on] { return on; });
  }
};

TEST_F(SoundFacadeTest, WithTheSwitchOffNothingReachesTheEngineButAsyncLoads) {
  SetOn(false);
  // Starts at a non-zero value so that the 0 checked below must have been written by the skipped
  // load.
  uint32_t bank = 77;
  EXPECT_EQ(AudioHelper::PostEvent("Play_Click", emitter), 0u);
  // A skipped load still returns 1, the code of a successful one, so callers carry on as usual,
  // while skipped unloads and setters return 0.
  EXPECT_EQ(AudioHelper::LoadBank("Lobby", -1, &bank), 1);
  EXPECT_EQ(bank, 0u) << "loaded, with id 0";
  EXPECT_EQ(AudioHelper::LoadBankById(5), 1);
  EXPECT_EQ(AudioHelper::UnloadBank(5), 0);
  EXPECT_EQ(AudioHelper::SetRtpcValue(3, 1.0f), 0);
  EXPECT_EQ(AudioHelper::SetSwitch(1, 2, emitter), 0);
  AudioHelper::StopAll();
  AudioHelper::StopAllOnObject(emitter);
  EXPECT_TRUE(Engine().posted().empty());
  EXPECT_TRUE(Engine().banks().empty());
  EXPECT_TRUE(Engine().parameters().empty());
  EXPECT_EQ(Engine().stopAllCount(), 0);

  int done = 0;
  AudioHelper::LoadBankAsync("Battle", -1, [&] { ++done; });
  // The engine gets the load within the call itself; only the completion action waits for a frame.
  EXPECT_EQ(Engine().banks(), std::vector<std::string>{"Battle"}) << "never skipped";
  EXPECT_EQ(done, 0) << "reported in a later frame";
  Frame();
  EXPECT_EQ(done, 1);
  Frame();
  EXPECT_EQ(done, 1) << "once";
  AudioHelper::LoadBankAsync("Battle", -1, nullptr);  // no action: nothing to run
  Frame();
}

TEST_F(SoundFacadeTest, WithTheSwitchOnCallsGoThroughUnchanged) {
  SetOn(true);
  EXPECT_EQ(AudioHelper::PostEventById(0, emitter), 0u) << "id 0 is no sound";
  const uint32_t playing = AudioHelper::PostEvent("Play_Click", emitter);
  EXPECT_NE(playing, 0u);
  AudioHelper::StopPlayingId(playing);
  EXPECT_EQ(Engine().stopped(), std::vector<uint32_t>{playing});
  uint32_t bank = 0;
  EXPECT_EQ(AudioHelper::LoadBank("Lobby", -1, &bank), 1);
  EXPECT_EQ(bank, platform::SoundIdFromName("lobby"));
  // Loading a loaded bank returns a code of its own instead of 1, so a caller that tests for 1
  // alone would take it for a failure.
  EXPECT_EQ(AudioHelper::LoadBank("Lobby", -1, &bank), AudioHelper::kBankAlreadyLoaded);
  EXPECT_EQ(AudioHelper::UnloadBank(bank), 1);
  EXPECT_EQ(AudioHelper::SetObjectRtpcValue(9, 0.5f, emitter), 1);
  EXPECT_EQ(AudioHelper::SetRtpcValue(9, 0.25f), 1);
  ASSERT_EQ(Engine().parameters().size(), 2u);
  // Entries stand in call order: the value set on the object comes first, then the one without an
  // emitter.
  EXPECT_EQ(Engine().parameters()[0].emitterId, std::optional<int64_t>(emitter->GetInstanceID()));
  EXPECT_FALSE(Engine().parameters()[1].emitterId) << "global";
  AudioHelper::StopAllOnObject(emitter);
  EXPECT_EQ(Engine().stoppedObjects(), std::vector<int64_t>{emitter->GetInstanceID()});
  AudioHelper::RegisterGameObject(emitter);
  EXPECT_EQ(Engine().emitters(), std::vector<int64_t>{emitter->GetInstanceID()});
}

TEST_F(SoundFacadeTest, TheBankSwitcherKeepsOneSceneBank) {
  SetOn(true);
  SoundBankSwitcher& switcher = SoundBankSwitcher::GetInstance();
  engine::EnumeratorPtr init = switcher.Init();
  ASSERT_TRUE(init);
  EventMessenger::Broadcast<std::string>(EventIds::At(SoundBankSwitcher::kBankEventIndex), "Early", true);
  EXPECT_EQ(switcher.GetBankName(), "") << "not listening before the second step";
  // Runs the enumerator to its end; the announcements below are heard only because these steps
  // have subscribed the switcher.
  while (init->MoveNext()) {
  }
  EXPECT_EQ(EventIds::At(SoundBankSwitcher::kBankEventIndex), 30001);
  auto announce = [](const std::string& name) {
    EventMessenger::Broadcast<std::string>(EventIds::At(SoundBankSwitcher::kBankEventIndex), name, true);
  };
  announce("Map01");
  EXPECT_EQ(switcher.GetBankName(), "Map01");
  EXPECT_EQ(switcher.GetBankId(), platform::SoundIdFromName("map01"));
  announce("Map01");
  EXPECT_EQ(Engine().banks(), std::vector<std::string>{"Map01"}) << "the same name neither unloads nor loads";
  // Loads the bank without the switcher, so the announcement gets the already-loaded code. The
  // switcher must still adopt the bank and drop Map01, which leaves one bank in the engine.
  platform::SoundEngine::Get().LoadBank("Map02");
  announce("Map02");  // already loaded: 69 counts as loaded
  EXPECT_EQ(switcher.GetBankName(), "Map02");
  EXPECT_EQ(Engine().banks(), std::vector<std::string>{"Map02"}) << "the former bank went";
  announce("");
  EXPECT_EQ(switcher.GetBankName(), "");
  EXPECT_TRUE(Engine().banks().empty());

  // The switcher holds no bank at this point, so the empty name and ID 0 below show that a failed
  // load is not recorded.
  Engine().FailBank("Map03", 2);
  announce("Map03");
  EXPECT_EQ(switcher.GetBankName(), "") << "a failed load leaves none";
  EXPECT_EQ(switcher.GetBankId(), 0u);
  switcher.Release();
  announce("Map04");
  EXPECT_EQ(switcher.GetBankName(), "") << "not listening after release";
}

}  // namespace
}  // namespace kestrel::ui::testing
