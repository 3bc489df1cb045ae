#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/boot/ErrorReporter.h"
#include "app/boot/MusicState.h"
#include "app/boot/ScriptEvents.h"
#include "engine/EngineFixture.h"
#include "platform/SoundEngine.h"
#include "ui/AudioHelper.h"
#include "support/LogCapture.h"

namespace kestrel::app {
namespace {

class ReporterTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    ErrorReporter::SetCrashSink([this](const CrashReport& r) { reports.push_back(r); });
  }
  void TearDown() override { ErrorReporter::SetCrashSink(nullptr); }
  std::vector<CrashReport> reports;
};

TEST_F(ReporterTest, ErrorsAndExceptionsOfTheMainThreadReachTheCrashReport) {
  kestrel::testing::LogCapture log;
  // The early report is lost, not queued: once the component exists, the first report to arrive is
  // 'disk full'.
  ErrorReporter::Report(1, "before the reporter");
  EXPECT_TRUE(reports.empty()) << "dropped without a live reporter";

  auto go = engine::GameObject::Create("root");
  go->AddComponent<ErrorReporter>();
  engine::Debug::LogError("disk full");
  engine::Debug::LogException(std::runtime_error("boom"));
  engine::Debug::LogWarning("only a warning");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].logLevel, "Error");
  // An error picked up from the log gets the prefix, while the direct Report call further down
  // arrives as plain '3 of 4'.
  EXPECT_EQ(reports[0].errMsg, std::string(ErrorReporter::kErrorPrefix) + "disk full");
  EXPECT_EQ(reports[1].logLevel, "Exception");
  EXPECT_NE(reports[0].stackTrace.find("disk full\n"), std::string::npos);

  for (int level : {0, 2, 3, 4, 6}) ErrorReporter::Report(level, "ignored");
  EXPECT_EQ(reports.size(), 2u) << "only levels 1 and 5";
  ErrorReporter::Report(5, "{0} of {1}", {"3", "4"});
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[2].errMsg, "3 of 4");

  // Joining at once makes sure the worker's log call has finished before the count is read, so an
  // unchanged 3 means dropped, not late.
  std::thread([] { engine::Debug::LogError("from a worker"); }).join();
  EXPECT_EQ(reports.size(), 3u) << "other threads are dropped";

  // The next line logs without a frame in between, so the reporter has to be gone as soon as this
  // call returns.
  engine::Object::DestroyImmediate(engine::Ref<engine::Object>(go.get()));
  engine::Debug::LogError("after destroy");
  EXPECT_EQ(reports.size(), 3u);
}

TEST(DebugCommandsTest, TheFiveCommandsAndTheCaptureToggle) {
  std::vector<std::string> names;
  for (const auto& c : DebugCommands::All()) names.push_back(c.name);
  // Comparing whole vectors fixes the order and the letter case of the names as well as the set.
  EXPECT_EQ(names, (std::vector<std::string>{"printbyfilelog", "printlog", "PrintMemory", "gitCommitNum", "hooklog"}));
  std::string out;
  ASSERT_TRUE(DebugCommands::Run("PrintMemory", {}, out));
  // stoll throws when the output does not start with a number, so this also fails on text that is
  // not a count.
  EXPECT_GE(std::stoll(out), 0) << "a byte count (the sanitizer allocator reports none)";
  // The starting state is not assumed; only the flip is checked.
  bool before = DebugCommands::CaptureOn();
  ASSERT_TRUE(DebugCommands::Run("hooklog", {}, out));
  EXPECT_NE(DebugCommands::CaptureOn(), before);
  EXPECT_FALSE(DebugCommands::Run("nosuch", {}, out));
}

TEST(ScriptEventsTest, TheMasterSwitchSilencesGatedEventsUntilItIsTrueAgain) {
  std::vector<std::string> sent;
  ScriptEvents::SetSender([&](std::string_view fn, std::string_view name, const std::string*) {
    sent.push_back(std::string(fn) + ":" + std::string(name));
    return true;
  });
  ScriptEvents::ResetSwitches();
  EXPECT_TRUE(ScriptEvents::Notify(ScriptEventId::ApplicationPause)) << "no entry: enabled";
  ScriptEvents::Switches()["ListReceived"] = false;
  EXPECT_FALSE(ScriptEvents::Notify(ScriptEventId::ListReceived));
  // The master now stands against the event's own entry, which is true, and the master wins.
  ScriptEvents::Switches()[ScriptEvents::kMasterKey] = false;
  ScriptEvents::Switches()["ApplicationPause"] = true;
  EXPECT_FALSE(ScriptEvents::NotifyB(ScriptEventId::ApplicationPause));
  EXPECT_TRUE(ScriptEvents::Signal()) << "not gated";
  // Removing the entry does not switch events back on: the false was remembered when NotifyB ran,
  // so it still applies with no entry in the table.
  ScriptEvents::Switches().erase(ScriptEvents::kMasterKey);
  EXPECT_FALSE(ScriptEvents::Notify(ScriptEventId::ApplicationPause)) << "the last master value stays";
  // Of the five calls only the first Notify and the Signal reach the sender; the signal's name is
  // empty, hence nothing after its colon.
  EXPECT_EQ(sent, (std::vector<std::string>{"OnAppEvent:ApplicationPause", "OnAppSignal:"}));
  ScriptEvents::SetSender(nullptr);
  ScriptEvents::ResetSwitches();
}

TEST(ScriptNotifierTest, StatusChangesSendTheirNotices) {
  std::vector<std::string> sent;
  ScriptNotifier::SetSender([&](std::string_view, std::string_view name, const std::vector<std::string>&) {
    sent.emplace_back(name);
    return true;
  });
  for (int status : {5, 3, 4, 0}) ScriptNotifier::OnStatusChanged(status);
  // Four changes leave just two notices, online before offline, so the order of the statuses
  // matters here.
  EXPECT_EQ(sent, (std::vector<std::string>{"PlayerOnline", "PlayerOffline"}));
  ScriptNotifier::SetSender(nullptr);
}

class MusicTest : public engine::testing::EngineTest {};

TEST_F(MusicTest, StatesPostTheirEventsAndLeavingTenStopsFirst) {
  auto standIn = std::make_shared<platform::SoundEngineStandIn>();
  platform::SoundEngine::Install(standIn);
  ui::AudioHelper::SetSoundSwitch(nullptr);  // an earlier start-up may have set the settings' switch
  MusicState::Reset();
  std::vector<int> changes;
  const int token = MusicState::AddStateChanged([&](int s) { changes.push_back(s); });
  // This request is dropped, not kept for later: Init ends in state 1, and 4 never appears among
  // the changes.
  MusicState::SetState(4);
  EXPECT_EQ(MusicState::GetState(), 0) << "nothing before the banks and the emitter";
  EXPECT_TRUE(standIn->posted().empty());

  auto emitter = engine::GameObject::Create("music");
  MusicState::Init(emitter);
  EXPECT_EQ(MusicState::GetState(), 1);
  MusicState::SetState(10);
  // Marks where the list stands, so that whatever Init and state 10 posted is left out of the
  // comparison.
  size_t before = standIn->posted().size();
  MusicState::SetState(3);
  MusicState::SetState(3);  // a repeat posts nothing
  std::vector<uint32_t> posted;
  for (size_t i = before; i < standIn->posted().size(); ++i) {
    posted.push_back(standIn->posted()[i].eventId);
    EXPECT_EQ(standIn->posted()[i].emitterId, emitter->GetInstanceID()) << "on the music emitter";
  }
  // Leaving 10 stops first, then the lobby's intro, then the lobby's own event.
  EXPECT_EQ(posted, (std::vector<uint32_t>{platform::SoundIdFromName(MusicState::kStopEvent),
                                           platform::SoundIdFromName(MusicState::kLobbyIntroEvent),
                                           platform::SoundIdFromName(MusicState::EventOf(3))}));
  // Init's own move to 1 is announced too, while the repeated 3 is announced once.
  EXPECT_EQ(changes, (std::vector<int>{1, 10, 3}));
  // The listener writes to the local `changes`, so it is taken off before the list goes out of
  // scope.
  MusicState::RemoveStateChanged(token);
  MusicState::Reset();
}

}  // namespace
}  // namespace kestrel::app
