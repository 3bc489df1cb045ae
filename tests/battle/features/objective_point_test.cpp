// An objective point: its progress over engine time, the round event's
// freeze, the status text by state and team, activation, and the loops of
// the round's last seconds.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/BattleSession.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "settings/ConfigText.h"
#include "battle/SceneSwitches.h"
#include "battle/features/ObjectivePoint.h"
#include "battle/features/VariantSessions.h"
#include "battle/features/LocalAgentFake.h"
#include "support/LogCapture.h"

namespace kestrel::settings {
namespace {

using Agent = testing::LocalAgent;

// Runs one objective point against a manual clock, a battle context and a local agent on team 2.
// Text ids come back as their own digits, so an expected "3000" names the id the point chose.
// Tests either advance clock and player together, or call the point's setters and Update directly
// and read the result at once. The text source, the active battle and the event listeners are
// shared beyond a test, so they are put back or removed at its end.
std::string TextNumber(int id) { return std::to_string(id); }

class ObjectivePointTest : public ::testing::Test {
 protected:
  // The initialiser saves the earlier text source before the body replaces it. The context and its
  // agent are in place before the point is created.
  ObjectivePointTest() : previousText_(ConfigText::GetTextSource()) {
    ConfigText::SetTextSource(&TextNumber);
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    agent_.body.team = 2;
    battle::ActiveBattle::GetContext()->SetLocalAgent(&agent_);
    object_ = engine::GameObject::Create("point");
    point_ = object_->AddComponent<ObjectivePoint>().get();
  }
  // The point is destroyed while the context still exists, since its marker is in the context's
  // list of marked objects. Clearing the battle here also comes before agent_ is destroyed, to
  // which the context holds a pointer.
  ~ObjectivePointTest() override {
    engine::Object::DestroyImmediate(object_.get());
    battle::ActiveBattle::Clear();
    ConfigText::SetTextSource(previousText_);
  }
  /// Engine time moves on in frames of 0.1 s (a frame's step is capped).
  void Advance(double seconds) {
    // Adding 0.5 rounds to the nearest frame count, so a product a hair under a whole number does
    // not lose a frame: 0.1 s gives 1 frame and 3 s gives 30.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
      clock_->AdvanceSeconds(0.1);
      player_.Tick();
    }
  }

  ConfigText::TextSource previousText_;
  // Declared ahead of player_, because members are initialised in declaration order and the player
  // is built from this clock.
  std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
  engine::Player player_{clock_};
  Agent agent_;
  engine::Ref<engine::GameObject> object_;
  // Borrowed from object_, so it must not be used once a test has destroyed that object.
  ObjectivePoint* point_ = nullptr;
};

TEST_F(ObjectivePointTest, TheProgressRunsAtItsRateWithinZeroAndAHundredAndTheRoundEventFreezesIt) {
  // One frame lets the point start before its progress is set.
  Advance(0.1);
  point_->SetProgress(40);
  point_->SetRate(10);
  // 40 plus 3 s at 10 a second gives 70; the tolerance absorbs the rounding of thirty steps.
  Advance(3);
  EXPECT_NEAR(point_->GetProgress(), 70, 1e-3);
  // Unbounded, this would reach 70 + 70 = 140. The exact comparison works because the bound itself
  // is returned.
  Advance(7);
  EXPECT_EQ(point_->GetProgress(), 100);
  point_->SetRate(-10);
  point_->SetProgress(40);
  // 40 less 5 s at 10 a second would be -10, so the lower bound decides.
  Advance(5);
  EXPECT_EQ(point_->GetProgress(), 0);

  point_->SetRate(10);
  point_->SetProgress(40);
  Advance(3);
  // As the round's score message broadcasts it: a value and a flag.
  EventMessenger::Broadcast<uint32_t, bool>(EventIds::At(ObjectivePoint::kRoundEvent), 0u, true);
  // Two more seconds at the old rate would give 60 from the stored 40, or 90 from the running 70.
  // Reading 40 shows both that the progress went back and that the rate no longer counts.
  Advance(2);
  EXPECT_NEAR(point_->GetProgress(), 40, 1e-3) << "the value last stored, not 70";
}

TEST_F(ObjectivePointTest, TheStatusTextByStateAndTeam) {
  EXPECT_EQ(point_->GetStatusText(), "3000") << "not selected";
  // Before this call the answer is 3000; selection is what lets state, team and mode decide.
  point_->SetSelected(true);
  battle::ActiveBattle::GetContext()->SetOptionalInt(0);
  point_->SetState(2);
  point_->SetProgress(0.05f);
  EXPECT_EQ(point_->GetStatusText(), "3003") << "a progress of 0.0005 of the whole is none: the mode text";
  // The state is still 2, so the progress alone moves the text from 3003 to 3005.
  point_->SetProgress(30);
  EXPECT_EQ(point_->GetStatusText(), "3005");
  point_->SetState(1);
  EXPECT_EQ(point_->GetStatusText(), "3005");
  // Team and alternate mark change together before the next reading, so 3004 stands for the pair
  // and not for either one.
  agent_.body.team = 1;
  point_->MarkAlternate();
  EXPECT_EQ(point_->GetStatusText(), "3004");
  // In state 0 the mode value picks the text: 0 gives 3002, 1 gives 51905, and none gives an empty
  // string.
  point_->SetState(0);
  EXPECT_EQ(point_->GetStatusText(), "3002");
  battle::ActiveBattle::GetContext()->SetOptionalInt(1);
  EXPECT_EQ(point_->GetStatusText(), "51905");
  battle::ActiveBattle::GetContext()->SetOptionalInt(std::nullopt);
  EXPECT_EQ(point_->GetStatusText(), "") << "no mode value: no text";
  // The mode value is still absent here, so state 3 has a text that does not depend on it.
  point_->SetState(3);
  EXPECT_EQ(point_->GetStatusText(), "51909");
  EXPECT_TRUE(point_->IsBlinking());
  // Capturing starts just before the bad state, so the count covers the one setter call and the
  // two readings.
  kestrel::testing::LogCapture log;
  point_->SetState(7);
  EXPECT_EQ(point_->GetStatusText(), "");
  EXPECT_EQ(point_->GetStatusText(), "");
  EXPECT_EQ(log.Errors(), 1u) << "a state outside 0..3 is one error line, not an error per frame";
}

TEST_F(ObjectivePointTest, ActivationRemovesTheSpawnedObjectsAndTellsOnce) {
  engine::Ref<engine::GameObject> spawned = engine::GameObject::Create("spawned");
  // The list holds components, here the transform, yet activation must remove the whole object
  // that owns it.
  point_->spawnedObjects.push_back(engine::Ref<engine::Component>(spawned->transform().get()));
  point_->label = "A";
  int told = 0;
  // The listener captures told by reference, so it has to be removed before the test returns.
  const Callback<bool, int, std::string> listen([&](bool, int, std::string label) {
    ++told;
    EXPECT_EQ(label, "A");
  });
  EventMessenger::AddListener(EventIds::At(ObjectivePoint::kActivatedEvent), listen);
  point_->SetActivated(true);
  // Repeating the same value must not broadcast again; a second message would make told 2.
  point_->SetActivated(true);
  EventMessenger::RemoveListener(EventIds::At(ObjectivePoint::kActivatedEvent), listen);
  // A frame passes before the checks, so a removal that waits for the end of the frame counts as
  // well.
  Advance(0.1);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(engine::IsAlive(spawned.get()));
  EXPECT_TRUE(point_->spawnedObjects.empty());
}

TEST_F(ObjectivePointTest, TheActivationHintNeedsASelectedActivatedPoint) {
  int told = 0;
  const Callback<> listen([&] { ++told; });
  // Listening starts before the first refused call, so the final count of 1 also proves that the
  // two refusals sent nothing.
  EventMessenger::AddListener(EventIds::At(ObjectivePoint::kHintEvent), listen);
  EXPECT_FALSE(point_->ShowActivationHint());
  point_->SetActivated(true);
  EXPECT_FALSE(point_->ShowActivationHint()) << "not selected";
  point_->SetSelected(true);
  EXPECT_TRUE(point_->ShowActivationHint());
  EventMessenger::RemoveListener(EventIds::At(ObjectivePoint::kHintEvent), listen);
  EXPECT_EQ(told, 1);
}

TEST_F(ObjectivePointTest, TheLastFifteenSecondsSwitchToTheFinalLoop) {
  battle::BattleContext& context = *battle::ActiveBattle::GetContext();
  battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(&context));
  battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
  point_->SetSelected(true);
  EXPECT_EQ(point_->GetLoopEvent(), ObjectivePoint::kNormalLoop);
  // The clock does not move in this test and Update is called directly, so the phase end serves as
  // the seconds left. They are rounded up to whole seconds: 15.2 becomes 16 and stays outside the
  // last fifteen, while 15.0 is inside.
  context.SetPhaseEnd(15.2f);
  point_->Update();
  EXPECT_TRUE(point_->IsNormalLoopOn()) << "15.2 s rounds up to 16";
  context.SetPhaseEnd(15.0f);
  point_->Update();
  EXPECT_EQ(point_->GetLoopEvent(), ObjectivePoint::kFinalLoop);
  EXPECT_FALSE(point_->IsNormalLoopOn());
  // More time puts the normal loop back, so the final loop is not a one-way switch.
  context.SetPhaseEnd(30.0f);
  point_->Update();
  EXPECT_EQ(point_->GetLoopEvent(), ObjectivePoint::kNormalLoop);
  // The manager ends before the fixture's destructor clears the session it was given.
  battle::BattleManager::End();
}

TEST_F(ObjectivePointTest, TheSwitcherSelectsAPointMovesItsAnchorToItAndMarksTheOthersAlternate) {
  engine::Ref<engine::GameObject> holder = engine::GameObject::Create("switcher");
  battle::VariantSwitcher& switcher = *holder->AddComponent<battle::VariantSwitcher>();
  // The anchor is not a child of the holder, which is why it is destroyed separately at the end.
  switcher.Anchor = engine::GameObject::Create("anchor")->transform();
  std::vector<ObjectivePoint*> points;
  for (uint32_t id : {1u, 2u}) {
    engine::Ref<engine::GameObject> variant = engine::GameObject::Create("variant");
    variant->transform()->SetParent(holder->transform(), false);
    engine::Ref<engine::GameObject> point = engine::GameObject::Create("point");
    point->transform()->SetParent(variant->transform(), false);
    // Each point gets its own pose, x 3 with yaw 30 and x 6 with yaw 60, so the anchor's pose
    // tells which point it followed.
    point->transform()->SetPositionAndRotation({3.0f * id, 0, 1}, engine::Quaternion::Euler(0, 30.0f * id, 0));
    points.push_back(point->AddComponent<ObjectivePoint>().get());
    // The entry names the variant object, while the point sits on its child; the switcher has to
    // find it below the entry.
    switcher.Entries.push_back({id, variant, nullptr});
  }
  // The argument is the entry's id, not its index: id 2 is points[1].
  switcher.Select(2);
  EXPECT_FALSE(points[0]->IsSelected());
  EXPECT_TRUE(points[1]->IsSelected());
  EXPECT_EQ(points[1]->GetLoopEvent(), ObjectivePoint::kNormalLoop) << "selection starts the loop";
  EXPECT_FLOAT_EQ(switcher.Anchor->position().x, 6.0f);
  EXPECT_NEAR(switcher.Anchor->rotation().eulerAngles().y, 60.0f, 1e-3);

  switcher.MarkInactiveVariants();
  EXPECT_TRUE(switcher.GetVariantTable().at(1).Body->IsMarked()) << "the point not selected is an alternate";
  // The selected variant does not count as marked until its own point is activated.
  EXPECT_FALSE(VariantBattleSession::IsSelectedVariantMarked());
  points[1]->SetActivated(true);
  EXPECT_TRUE(VariantBattleSession::IsSelectedVariantMarked());
  points[1]->SetProgress(25);
  EXPECT_FLOAT_EQ(switcher.GetSelectedVariant()->GetLevel(), 25.0f) << "the level is the progress";
  engine::Object::DestroyImmediate(switcher.Anchor->gameObject().get());
  engine::Object::DestroyImmediate(holder.get());
}

TEST_F(ObjectivePointTest, ItsMarkerIsAmongTheMarkedObjectsAndReadsTheMarkerQueries) {
  Advance(0.1);  // the point starts
  // Held by reference, so the check after the destruction reads the context's live list and not an
  // earlier copy.
  std::vector<battle::IMarkerTarget*>& marked = battle::ActiveBattle::GetContext()->GetMarkedObjects();
  ASSERT_EQ(marked.size(), 1u);
  battle::IMarkerTarget* marker = marked[0];
  EXPECT_EQ(marker, &point_->GetMarker());
  EXPECT_TRUE(marker->IsActive());
  EXPECT_EQ(marker->GetCaption(), "3000");
  EXPECT_EQ(marker->GetDisplayName(), point_->GetName());
  EXPECT_FALSE(marker->IsPlain()) << "the marker set's flag is clear: the named marker";
  EXPECT_FLOAT_EQ(marker->GetFill(), 0.0f);

  point_->SetSelected(true);
  point_->SetActivated(true);
  point_->SetState(1);
  EXPECT_EQ(marker->GetCaption(), "3005");
  // Blinking (state 1, team 2): red, transparent every second half-second.
  std::vector<float> alphas;
  // Ten frames of 0.1 s span one full second, a whole cycle of two half-seconds, so both alpha
  // values must turn up wherever in the cycle the loop begins.
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(marker->GetIconColour().r, 1.0f);
    EXPECT_FLOAT_EQ(marker->GetIconColour().g, 0.0f);
    alphas.push_back(marker->GetIconColour().a);
    Advance(0.1);
  }
  EXPECT_NE(std::find(alphas.begin(), alphas.end(), 0.0f), alphas.end());
  EXPECT_NE(std::find(alphas.begin(), alphas.end(), 1.0f), alphas.end());

  // Hiding is reversible and merely turns the marker inactive; the destruction below is what takes
  // it off the list.
  object_->SetActive(false);
  EXPECT_FALSE(marker->IsActive()) << "a hidden variant's point has no marker";
  object_->SetActive(true);
  engine::Object::DestroyImmediate(object_.get());
  EXPECT_TRUE(marked.empty()) << "a destroyed point leaves the marked objects";
  EXPECT_FALSE(marker->IsActive()) << "the marker a view may still hold reads as gone";
  EXPECT_EQ(marker->GetCaption(), "");
}

// The mode's scene content comes as a prefab: its instance must switch its own points, named as set.
TEST_F(ObjectivePointTest, AnInstanceOfAPrefabsSwitcherSwitchesItsOwnPointsWithTheirSceneFields) {
  engine::Ref<engine::GameObject> prefab = engine::GameObject::Create("points");
  // The prefab stays inactive throughout and its instance is switched on instead, so GetInstance
  // is expected to answer with the copy's switcher.
  prefab->SetActive(false);
  engine::Ref<battle::VariantSwitcher> switcher = prefab->AddComponent<battle::VariantSwitcher>();
  engine::Ref<engine::GameObject> marker = engine::GameObject::Create("marker");
  // The anchor becomes child 0, which puts the two points at children 1 and 2.
  marker->transform()->SetParent(prefab->transform(), false);
  switcher->Anchor = marker->transform();
  for (uint32_t id : {1u, 2u}) {
    engine::Ref<engine::GameObject> object = engine::GameObject::Create("point" + std::to_string(id));
    object->transform()->SetParent(prefab->transform(), false);
    object->transform()->SetPosition({static_cast<float>(id) * 3, 0, 0});
    ObjectivePoint& point = *object->AddComponent<ObjectivePoint>();
    // Ids 901 and 902 and two different labels show that the copy keeps each point's own fields.
    point.configId = 900 + static_cast<int32_t>(id);
    point.label = id == 1 ? "S" : "N";
    switcher->Entries.push_back({id, object, nullptr});
  }
  // Opened before the instantiation, so a warning about a field that cannot be copied would be
  // counted.
  kestrel::testing::LogCapture log;
  engine::Ref<engine::GameObject> instance = engine::Object::Instantiate(prefab);
  instance->SetActive(true);
  battle::VariantSwitcher* own = battle::VariantSwitcher::GetInstance();
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->Entries.size(), 2u);
  // References inside the copied tree must be remapped: an entry copied as it stands would still
  // name the prefab's child and Select would switch the wrong point.
  for (const battle::VariantEntry& entry : own->Entries)
    EXPECT_EQ(entry.Object->transform()->parent().get(), instance->transform().get()) << "the instance's object";
  EXPECT_EQ(own->Anchor->parent().get(), instance->transform().get());
  own->Select(2);
  auto* selected = own->Entries[1].Object->GetComponent<ObjectivePoint>().get();
  ASSERT_NE(selected, nullptr);
  EXPECT_TRUE(selected->IsSelected());
  EXPECT_EQ(own->GetSelectedVariant(), selected->GetVariantBody());
  EXPECT_EQ(selected->configId, 902);
  EXPECT_EQ(selected->label, "N");
  // Child 2 is the prefab's own point with id 2, the counterpart of the one just selected in the
  // instance.
  EXPECT_FALSE(prefab->transform()->GetChild(2)->gameObject()->GetComponent<ObjectivePoint>()->IsSelected())
      << "the prefab's point is left alone";
  EXPECT_EQ(own->Anchor->position().x, 6) << "the instance's anchor moved to the selected point";
  EXPECT_EQ(log.Count(engine::LogType::Warning, "not copyable"), 0u);
  engine::Object::DestroyImmediate(instance.get());
  engine::Object::DestroyImmediate(prefab.get());
}

}  // namespace
}  // namespace kestrel::settings
