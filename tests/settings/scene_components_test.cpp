// The battle scene's request cooldown, periodic sounds and zone announcer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/EngineFixture.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "platform/SoundEngine.h"
#include "ui/AudioHelper.h"
#include "ui/LanguageManager.h"
#include "battle/features/SceneComponents.h"
#include "world/grid/PointObserver.h"
#include "support/LogCapture.h"

namespace kestrel::settings {
namespace {

class SceneComponentsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    sound = std::make_shared<platform::SoundEngineStandIn>();
    platform::SoundEngine::Install(sound);
    ui::AudioHelper::SetSoundSwitch(nullptr);
  }
  void TearDown() override {
    platform::SoundEngine::Install(nullptr);
    EventMessenger::Cleanup();
  }
  std::shared_ptr<platform::SoundEngineStandIn> sound;
};

TEST_F(SceneComponentsTest, CooldownReportsTheWaitAndRefusesKindsWhoseByteWouldWrap) {
  ui::LanguageManager& languages = ui::LanguageManager::GetInstance();
  languages.SetExpectedFileCount(1);
  ASSERT_TRUE(languages.ParseLanguageFile(R"({"texts": {"1": "English", "15200": "wait {0} s"}})"));
  languages.SelectInitialLanguage(1);
  engine::Ref<RequestCooldown> cooldown = RequestCooldown::GetInstance();
  EXPECT_TRUE(cooldown->IsReady());
  // 0.04 s is below the smallest wait shown, so the text has to read 0.1 and not 0.0.
  cooldown->SetRemaining(0.04f);
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(cooldown->Send(5)) << "a refusal sends nothing, so no channel is needed";
  // The wait message is expected only when verbose logging is on, so the result is compared with
  // that switch and not with true.
  EXPECT_EQ(log.Contains("wait 0.1 s"), Log::kVerbose) << "at least 0.1 is shown: " << log.Dump();
  // The language manager is shared, so the sample text is taken out again.
  languages.Reset();
  languages.Unload();
  // Being refused neither shortens nor restarts the wait.
  EXPECT_FLOAT_EQ(cooldown->GetRemaining(), 0.04f);
  // 0.05 is more than the 0.04 left: the remainder stops at 0 instead of going to -0.01, and a
  // second tick leaves it there.
  cooldown->Tick(0.05f);
  cooldown->Tick(0.05f);
  EXPECT_EQ(cooldown->GetRemaining(), 0.0f);
  EXPECT_TRUE(cooldown->IsReady());
  // The cooldown is ready by now, so these refusals come from the kind and not from a wait. They
  // are logged, one error each, and do not throw.
  for (int kind : {-1, 152}) {
    log.Clear();
    EXPECT_NO_THROW(cooldown->Send(kind));
    EXPECT_EQ(log.Errors(), 1u) << kind;
  }
  log.Clear();
  EXPECT_FALSE(cooldown->Send(0)) << "a ready cooldown sends, and there is no battle channel";
  EXPECT_EQ(log.Count(engine::LogType::Error, "there is no battle channel"), 1u) << log.Dump();
  // The wait begins when a request has really gone out, so a failed send can be tried again at
  // once.
  EXPECT_TRUE(cooldown->IsReady()) << "a request that did not go out starts no wait";
}

TEST_F(SceneComponentsTest, PeriodicSoundKeepsTheRemainderAndTheLoopingOneStartsAgain) {
  PeriodicSound periodic;
  periodic.eventId = 11;
  periodic.interval = 1.0f;
  periodic.emitter = engine::GameObject::Create("Emitter");
  engine::Ref<engine::GameObject> host = engine::GameObject::Create("Loop");
  engine::Ref<LoopingSoundEmitter> looping = host->AddComponent<LoopingSoundEmitter>();
  looping->interval = 1.0f;
  looping->eventId = 12;
  std::vector<int> periodicAt, loopingAt;
  for (int step = 1; step <= 5; ++step) {
    const size_t before = sound->posted().size();
    // At step 2 the sum is 1.4, so it posts and keeps 0.4. Step 3 makes 1.1 and posts again,
    // keeping 0.1; step 4 reaches 0.8, and step 5 posts at 1.5.
    periodic.Step(0.7f);
    if (sound->posted().size() > before) periodicAt.push_back(step);
    const size_t middle = sound->posted().size();
    looping->Step(0.7f);
    if (sound->posted().size() > middle) loopingAt.push_back(step);
  }
  // Steps of 0.7 s: 1.4 s is step 2, 2.1 s step 3, 2.8 s step 4, 3.5 s step 5.
  EXPECT_EQ(periodicAt, (std::vector<int>{2, 3, 5}));
  // This one goes back to 0 after posting: 1.4 at step 2, then 0.7 and 1.4 again at step 4, so the
  // overshoot is lost.
  EXPECT_EQ(loopingAt, (std::vector<int>{2, 4}));
}

// Objects walk into a real trigger box: the types of their tag sets pick the event, untyped ones and
// types the zone does not list announce nothing, and the zone's own box is handed over to the forwarder.
TEST_F(SceneComponentsTest, ZoneAnnouncesTheTypeThatWalksIntoItsTrigger) {
  engine::Ref<engine::GameObject> zone = engine::GameObject::Create("ZoneNorth");
  engine::Ref<engine::BoxCollider> box = zone->AddComponent<engine::BoxCollider>();
  // With its centre at height 2 the box spans 0 to 4 in y and -2 to 2 in x and z. Walkers wait
  // outside at x 20 and are later put inside at x 0.
  box->SetSize({4, 4, 4});
  box->SetCenter({0, 2, 0});
  // This must be set before the announcer is added, because adding it already checks the box.
  box->SetIsTrigger(true);
  zone->AddComponent<ZoneAnnouncer>();
  engine::Ref<TypedTriggerForwarder> forwarder = zone->GetComponent<TypedTriggerForwarder>();
  ASSERT_TRUE(forwarder);
  // The box on the zone is switched off once the forwarder has taken over.
  EXPECT_FALSE(box->enabled());
  std::vector<std::string> heard;
  Callback<std::string> a([&](const std::string& name) { heard.push_back("A " + name); });
  Callback<std::string> b([&](const std::string& name) { heard.push_back("B " + name); });
  EventMessenger::AddListener<std::string>(EventIds::At(15), a);
  EventMessenger::AddListener<std::string>(EventIds::At(16), b);

  auto walker = [](const char* name, std::vector<std::string> tags) {
    engine::Ref<engine::GameObject> object = engine::GameObject::Create(name);
    object->transform()->SetPosition({20, 1, 0});
    object->AddComponent<engine::CharacterController>();
    // Without tags the object gets no tag set at all, which is a different case from the crate,
    // whose set holds an unlisted type.
    if (!tags.empty()) {
      engine::Ref<world::ObserverTagSet> set = object->AddComponent<world::ObserverTagSet>();
      for (const std::string& tag : tags) set->AddTag(tag);
    }
    return object;
  };
  const std::vector<engine::Ref<engine::GameObject>> walkers = {
      walker("Both", {ZoneAnnouncer::kTypeB, ZoneAnnouncer::kTypeA}), walker("Drone", {ZoneAnnouncer::kTypeB}),
      walker("Crate", {"Prop"}), walker("Untagged", {})};
  // One frame with everyone outside comes first, so the later moves count as entering.
  Frame();
  EXPECT_TRUE(heard.empty());
  for (const auto& object : walkers) {
    object->transform()->SetPosition({0, 1, 0});
    // A frame after each move lets the walkers enter one by one, which fixes the order of the
    // announcements.
    Frame();
  }
  // "Both" lists type B before type A but is announced once, as A, so A takes precedence whatever
  // the tag order. The crate and the untagged object add nothing.
  EXPECT_EQ(heard, (std::vector<std::string>{"A ZoneNorth", "B ZoneNorth"}));
}

TEST_F(SceneComponentsTest, AZoneWhoseBoxIsSolidIsReportedAndKeepsItsBox) {
  kestrel::testing::LogCapture log;
  engine::Ref<engine::GameObject> zone = engine::GameObject::Create("ZoneSolid");
  engine::Ref<engine::BoxCollider> box = zone->AddComponent<engine::BoxCollider>();
  // The box was not made a trigger, so the announcer reports it by the zone's name and stops
  // there.
  zone->AddComponent<ZoneAnnouncer>();
  EXPECT_TRUE(log.Contains("'ZoneSolid' is not a trigger")) << log.Dump();
  EXPECT_FALSE(zone->GetComponent<TypedTriggerForwarder>());
  EXPECT_TRUE(box->enabled());
  // A single box shows that no second one was added before the announcer gave up.
  EXPECT_EQ(zone->GetComponents<engine::BoxCollider>().size(), 1u);
}

}  // namespace
}  // namespace kestrel::settings
