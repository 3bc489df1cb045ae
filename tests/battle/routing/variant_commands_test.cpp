// The rule variants under the server's variant messages: the selected
// variant's value and setting, and a variant's owner with its hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/SceneSwitches.h"
#include "battle/context/VariantRule.h"
#include "battle/routing/RelayAgents.h"
#include "battle/routing/VariantCommands.h"
#include "config/ConfigTables.h"
#include "support/IdleVariantBody.h"
#include "config/SampleTables.h"
#include "config/tables/setup_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "net/lobby/ConnectionHolder.h"
#include "battle/features/ObjectivePoint.h"
#include "support/LogCapture.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/panels/hints/HintRequests.h"

namespace kestrel::battle::testing {
namespace {

using Calls = std::vector<std::string>;

// A variant's rule that writes its calls into a list owned by the fixture; the recording methods
// share that one list, so their order is checked as well.
struct Rule final : kestrel::testing::IdleVariantBody, IVariantRule {
  explicit Rule(Calls& calls) : calls(calls) {}
  void SetEnabled(bool) override {}  // both bases have it
  void SetMode(int32_t m) override { calls.push_back("mode " + std::to_string(m)); }
  void SetValue(float a, float b) override {
    calls.push_back("value " + std::to_string(static_cast<int>(a)) + " " + std::to_string(static_cast<int>(b)));
  }
  int32_t GetSettingKey() const override { return 9; }
  void SetSettingValue(int32_t v) override { calls.push_back("setting " + std::to_string(v)); }
  void SetOwner(uint8_t p) override { calls.push_back("owner " + std::to_string(p)); }
  // IVariantBody and IVariantRule share SetEnabled: one override serves both.
  void Reset() override { calls.push_back("reset"); }
  std::string GetHintArgument() const override { return "B"; }
  Calls& calls;
};

// Implements both handler interfaces, so one object serves as the default handler and as the
// handler of the registered types; a hint shown through either lands in the same list.
struct Hints final : ui::HintHandler, ui::DefaultHintHandler {
  void Show(const ui::HintRequest& r, bool) override { shown.push_back(r.Id); }
  void Show(const ui::HintRequest& r) override { shown.push_back(r.Id); }
  std::vector<int> shown;
};

// Builds a switcher with variants 1 and 2, each backed by a recording Rule. Variant 1 counts as
// the selected one although the tests that use the rules never call Select.
class VariantCommandsTest : public RoutedBattle {
 protected:
  VariantCommandsTest() {
    // The taken hint reads the battle mode of the session info, which the holder makes at Init.
    if (!net::ConnectionHolder::GetInstance().GetSessionInfo()) net::ConnectionHolder::GetInstance().Init();
    config::testing::LoadSampleTables();
    config::testing::AddHintCopies({routing::VariantOwnerCommand::kTakenHint, settings::ObjectivePoint::kActivationHint});
    ui::HintCenter::SetDefaultHandler(hints);
    for (int type = 0; type < 8; ++type) ui::HintCenter::RegisterHandler(hints, type, false);
    go = engine::GameObject::Create("variants");
    switcher = go->AddComponent<VariantSwitcher>();
    switcher->Entries = {{1, nullptr, &selected}, {2, nullptr, &other}};
  }
  // Destroys the switcher while the rules its entries point at still exist. The session info
  // belongs to a shared holder and outlives the fixture, so mode 0 is put back for later tests.
  ~VariantCommandsTest() override {
    engine::Object::DestroyImmediate(go.get());
    ui::HintCenter::ClearHandlers();
    config::ConfigTables::Clear();
    if (BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo()) info->SetMode(0);
  }
  void Owner(uint32_t variant, bool flag) {
    net::BattleMessage112 m;
    m.Data.Field1.value = kRemote;
    m.Data.Field2.value = variant;
    m.Data.Field3.value = flag;
    Send(m);
  }
  // Declared before the rules, which hold references to these lists.
  Calls selectedCalls, otherCalls;
  Rule selected{selectedCalls}, other{otherCalls};
  engine::Ref<engine::GameObject> go;
  engine::Ref<VariantSwitcher> switcher;
  std::shared_ptr<Hints> hints = std::make_shared<Hints>();
};

TEST_F(VariantCommandsTest, TheSelectedVariantTakesTheValueAndTheSetting) {
  int key = 0, value = 0;
  const int event = EventIds::kValues[40];
  // The same callback object is used to add and to remove the listener. It writes to locals of
  // this test, so it must be removed before the test ends.
  const Callback<int32_t, int32_t> listener([&](const int32_t& k, const int32_t& v) { key = k, value = v; });
  EventMessenger::AddListener<int32_t, int32_t>(event, listener);
  net::BattleMessage110 v;
  v.Data.Field1.value = 7.0f;
  v.Data.Field2.value = 3;
  Send(v);
  net::BattleMessage120 s;
  s.Data.Field1 = 4;
  Send(s);
  EventMessenger::RemoveListener<int32_t, int32_t>(event, listener);
  // Mode comes first, then the value as the second of two arguments with 0 as the first, then the
  // setting. The event carries the rule's setting key 9 with the new value 4.
  EXPECT_EQ(selectedCalls, (Calls{"mode 3", "value 0 7", "setting 4"}));
  EXPECT_EQ(std::pair(key, value), std::pair(9, 4));
  EXPECT_TRUE(otherCalls.empty());
}

TEST_F(VariantCommandsTest, AMissingSelectedVariantChangesNothing) {
  // Variant 1 is still the selected one but has no entry now. The value must not fall through to
  // variant 2, and an owner for the unknown variant 5 must not cause a reset even with the flag
  // clear.
  switcher->Entries = {{2, nullptr, &other}};
  net::BattleMessage110 v;
  Send(v);
  Owner(5, false);
  EXPECT_TRUE(selectedCalls.empty());
  EXPECT_TRUE(otherCalls.empty());
}

TEST_F(VariantCommandsTest, TheOwnerOfTheSelectedVariantResetsEveryVariantWhenTheFlagIsClear) {
  Owner(1, true);
  EXPECT_EQ(switcher->GetOwner(), (std::pair<uint8_t, bool>(kRemote, true)));
  EXPECT_EQ(selectedCalls, Calls{"owner 7"});
  selectedCalls.clear();
  // With the flag clear the selected variant gets its owner first and is then reset; the other
  // variant is reset without being given an owner.
  Owner(1, false);
  EXPECT_EQ(selectedCalls, (Calls{"owner 7", "reset"}));
  EXPECT_EQ(otherCalls, Calls{"reset"});
  EXPECT_TRUE(hints->shown.empty());
}

TEST_F(VariantCommandsTest, AnotherVariantTakenShowsItsHintInModeOneOnly) {
  Owner(2, false);
  EXPECT_TRUE(hints->shown.empty()) << "session mode 0";
  // Of the three sends only the last has both the hint mode and a clear flag, so one hint is
  // shown. The owner is set in all three, without a reset, as variant 2 is not the selected one.
  net::ConnectionHolder::GetInstance().GetSessionInfo()->SetMode(routing::VariantOwnerCommand::kHintMode);
  Owner(2, true);
  EXPECT_TRUE(hints->shown.empty()) << "the flag set shows nothing";
  Owner(2, false);
  EXPECT_EQ(hints->shown, std::vector<int>{routing::VariantOwnerCommand::kTakenHint});
  EXPECT_EQ(otherCalls, (Calls{"owner 7", "owner 7", "owner 7"}));
}

TEST_F(VariantCommandsTest, ObjectivePointsTakeProgressStateTeamAndActivationFromTheMessages) {
  // Two points, one per variant object; the entries list no bodies, so the points' are found.
  std::vector<settings::ObjectivePoint*> points;
  for (uint32_t id : {1u, 2u}) {
    engine::Ref<engine::GameObject> variant = engine::GameObject::Create("variant");
    variant->transform()->SetParent(go->transform(), false);
    engine::Ref<engine::GameObject> point = engine::GameObject::Create("point");
    point->transform()->SetParent(variant->transform(), false);
    // The points sit one level below the variant objects that the entries name, so they have to be
    // searched for among the children.
    points.push_back(point->AddComponent<settings::ObjectivePoint>().get());
    points.back()->label = "P" + std::to_string(id);
  }
  switcher->Entries = {{1, go->transform()->GetChild(0)->gameObject(), nullptr},
                       {2, go->transform()->GetChild(1)->gameObject(), nullptr}};
  switcher->Select(1);
  ASSERT_TRUE(points[0]->IsSelected());

  net::BattleMessage110 progress;
  progress.Data.Field1.value = 10.0f;
  progress.Data.Field2.value = 40;
  Send(progress);
  EXPECT_FLOAT_EQ(points[0]->GetProgress(), 40.0f) << "the byte is the progress, no time has passed";
  EXPECT_FLOAT_EQ(points[1]->GetProgress(), 0.0f);

  std::vector<std::pair<int32_t, int32_t>> states;
  // For a point this event carries its old and its new state, here 2 and 3, while for a Rule it
  // carries the setting key and the value.
  const Callback<int32_t, int32_t> listener([&](const int32_t& a, const int32_t& b) { states.emplace_back(a, b); });
  EventMessenger::AddListener<int32_t, int32_t>(EventIds::kValues[40], listener);
  net::BattleMessage120 state;
  state.Data.Field1 = 3;
  Send(state);
  EventMessenger::RemoveListener<int32_t, int32_t>(EventIds::kValues[40], listener);
  EXPECT_EQ(states, (std::vector<std::pair<int32_t, int32_t>>{{2, 3}})) << "old state, then new";
  EXPECT_EQ(points[0]->GetState(), 3);

  int hintEvents = 0;
  const Callback<> told([&] { ++hintEvents; });
  EventMessenger::AddListener(EventIds::At(settings::ObjectivePoint::kHintEvent), told);
  // The flag is set and the session mode is 0, so the activation hint does not share the
  // conditions of the taken hint.
  Owner(1, true);
  EventMessenger::RemoveListener(EventIds::At(settings::ObjectivePoint::kHintEvent), told);
  EXPECT_EQ(points[0]->team, kRemote);
  EXPECT_TRUE(points[0]->IsActivated());
  EXPECT_EQ(hints->shown, std::vector<int>{settings::ObjectivePoint::kActivationHint}) << "session mode 0";
  EXPECT_EQ(hintEvents, 1);
}

// The round's score message broadcasts its value and flag on the event the points hear.
TEST_F(VariantCommandsTest, TheRoundScoreReachesAPointWithoutFailingAndAZeroWithTheFlagFreezesIt) {
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("point");
  settings::ObjectivePoint* point = object->AddComponent<settings::ObjectivePoint>().get();
  driver.Frame();  // the point starts and hears the event
  point->SetProgress(40);
  // At a rate of 10 the point moves past 41 in the next step unless the score freezes it. The
  // check asks for a lower bound, not an exact progress.
  point->SetRate(10);
  kestrel::testing::LogCapture log;
  net::BattleMessage1018 score;
  score.Data.Value.SetValue(2);
  score.Data.Flag.value = true;
  Send(score);
  driver.Frame(1.0);
  EXPECT_GT(point->GetProgress(), 41) << "a value other than 0 leaves the rate";
  // Put back to 40 so that the frozen progress can be compared with a known number; the flag is
  // still true from the first score, and just the value changes to 0.
  point->SetProgress(40);
  score.Data.Value.SetValue(0);
  Send(score);
  driver.Frame(1.0);
  EXPECT_FLOAT_EQ(point->GetProgress(), 40) << "frozen at the stored value";
  EXPECT_EQ(log.Errors(), 0u) << "the handler did not fail";
  engine::Object::DestroyImmediate(object.get());
}

}  // namespace
}  // namespace kestrel::battle::testing
