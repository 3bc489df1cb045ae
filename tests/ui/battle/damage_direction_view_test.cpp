// Hit directions in a fixture battle, the local character at the origin
// facing +z: markers merged by angle per kind, their place on the circle,
// the pools, the flash's phases and the data commands.
#include <gtest/gtest.h>

#include <cmath>

#include "BattleHudFixture.h"
#include "MarkerPrefabs.h"
#include "core/CallbackScheduler.h"
#include "core/Log.h"
#include "engine/Animation.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/DamageDirectionView.h"

namespace kestrel::ui::testing {
namespace {

using kestrel::testing::HudChild;
using View = DamageDirectionView;

// Gives a point at a compass-like angle around the origin, measured from +z towards +x: 0 degrees
// is (0, 0, 10) and 90 degrees is (10, 0, 0).
engine::Vector3 At(float degrees, float distance = 10) {
  const float r = degrees * 3.14159265f / 180;
  return {std::sin(r) * distance, 0, std::cos(r) * distance};
}

// Fixture with a local character and the view already open. The character is added before the view
// is opened, so the view finds a local agent when it is created, and the views are registered
// first so that the id can be opened.
class DamageDirections : public BattleHudTest {
 protected:
  DamageDirections() {
    RegisterBattleHudViews();
    own = &AddLocal(1, "Rook");
    kestrel::testing::OpenViewById<View>(4, 0);
    view = vm.GetView<View>();
  }
  ~DamageDirections() override { vm.CloseAll(); }
  ViewManager& vm = ViewManager::GetInstance();
  kestrel::testing::FakeCharacter* own = nullptr;
  View* view = nullptr;
};

TEST_F(DamageDirections, HitsFromNearlyOneDirectionShareAMarkerPerKind) {
  struct Case {
    int kind;
    float secondAngle;
    size_t markers;
  };
  // The cases bracket the merge angle of each kind: kind 0 still merges at 10 degrees but not at
  // 20, kind 1 at 80 but not at 90.
  for (const Case& c : {Case{0, 10, 1}, Case{0, 20, 2}, Case{1, 80, 1}, Case{1, 90, 2}}) {
    view->ClearAll();
    // The counters are static and keep running across cases and tests, so only their growth is
    // compared. ClearAll removes the markers of the previous case.
    const int sourced = View::GetSourcedHits(), near = View::GetNearShots();
    auto hit = [&](float angle) {
      if (c.kind == 0) context().RaiseCharacterHit(own, At(angle));
      else context().RaiseNearMiss(own, At(angle));
      Step();
    };
    hit(0);
    hit(c.secondAngle);
    EXPECT_EQ(view->activeMarkers().size(), c.markers) << "kind " << c.kind << " at " << c.secondAngle;
    // A merged hit does not start its marker from zero but puts it back to kRestartTime. The one
    // Step after the second hit then adds 0.1.
    if (c.markers == 1) EXPECT_NEAR(view->activeMarkers()[0]->elapsed(), DirectionMarker::kRestartTime + 0.1f, 1e-4);
    // What the run's summary counts: each event of its kind, refreshed marker or not.
    EXPECT_EQ(View::GetSourcedHits() - sourced, c.kind == 0 ? 2 : 0);
    EXPECT_EQ(View::GetNearShots() - near, c.kind == 1 ? 2 : 0);
  }
}

TEST_F(DamageDirections, ASourceBehindSitsAtTheBottomAndMarkersLiveTheirLifetime) {
  // The source lies at 180 degrees on a circle of radius 230, which gives x = 0, y = -230 and a
  // marker turned by 180.
  context().RaiseCharacterHit(own, engine::Vector3{0, 0, -10});
  Step();
  Step();
  ASSERT_EQ(view->activeMarkers().size(), 1u);
  const engine::Ref<engine::Transform> t = view->activeMarkers()[0]->transform();
  EXPECT_NEAR(t->localPosition().x, 0, 1e-3);
  EXPECT_NEAR(t->localPosition().y, -230, 1e-3);
  EXPECT_NEAR(t->localEulerAngles().z, 180, 1e-2);
  EXPECT_EQ(t->localScale().x, 1);
  // Together with the two steps above this outlasts the marker's lifetime. The marker leaves the
  // active list and its pool is back at ten.
  Run(2.2);
  EXPECT_TRUE(view->activeMarkers().empty());
  EXPECT_EQ(view->poolSize(0), 10u) << "back in its pool";
}

// A fallen local player's agent is torn down and the next round brings a new one: a hit after that is
// seen from the new agent's place, and the agent the view saw at its creation is never read again.
TEST_F(DamageDirections, AHitAfterTheLocalAgentWasReplacedIsSeenFromTheNewOne) {
  // The new agent stands at z = 20 and the hit comes from z = 10, so it is behind the new agent
  // but would be ahead of the old one at the origin. The sign of y therefore shows whose place was
  // used.
  kestrel::testing::FakeCharacter& next = AddPlayer(9, 1, "Rook again", engine::Vector3{0, 0, 20});
  context().SetLocalAgent(battle.agents[next.id].get());
  battle.agents.erase(kestrel::testing::HudBattle::kLocal);
  context().RaiseCharacterHit(&next, engine::Vector3{0, 0, 10});
  Step();
  ASSERT_EQ(view->activeMarkers().size(), 1u);
  EXPECT_NEAR(view->activeMarkers()[0]->transform()->localPosition().y, -230, 1e-3) << "behind the new agent";
}

TEST_F(DamageDirections, AnEleventhMarkerIsANewCopy) {
  // Steps of 32 degrees, from 0 to 320, keep each pair too far apart to merge for kind 0. Ten
  // markers drain that kind's pool and the eleventh has to be made; the pool of the other kind
  // stays untouched.
  for (int i = 0; i < 11; ++i) context().RaiseCharacterHit(own, At(i * 32.0f));
  EXPECT_EQ(view->activeMarkers().size(), 11u);
  EXPECT_EQ(view->poolSize(0), 0u);
  EXPECT_EQ(view->poolSize(1), 10u);
}

TEST_F(DamageDirections, TheFlashIsOpaqueThenFadesThenHides) {
  HitFlashWidget& flash = view->flash();
  context().RaiseCharacterHit(own, std::nullopt);
  EXPECT_TRUE(view->activeMarkers().empty()) << "no source: the flash alone";
  EXPECT_TRUE(flash.shown());
  // The seconds are added to the time already passed, not counted from the hit. The calls below
  // therefore look at 0.05, 0.25, 0.39, 0.44 and 0.54 seconds.
  auto at = [&](double seconds) {
    Frame(seconds);
    CallbackScheduler::GetInstance().Update();
    return flash.lastAlpha();
  };
  EXPECT_FLOAT_EQ(at(0.05), 1);
  // The expected values fit a fade from 0.1 to 0.4 seconds: at 0.25 the alpha is 0.15 / 0.3 = 0.5,
  // and at 0.39 it is 0.01 / 0.3 = 0.0333.
  EXPECT_NEAR(at(0.2), 0.5f, 1e-3) << "halfway through the fade";
  EXPECT_NEAR(at(0.14), 0.0333f, 1e-3);
  EXPECT_FLOAT_EQ(at(0.05), 0) << "the transparent phase";
  EXPECT_TRUE(flash.shown());
  at(0.1);
  EXPECT_FALSE(flash.shown());
  EXPECT_FALSE(flash.running());
}

TEST_F(DamageDirections, DataClearsOrPlaysTheHitAnimation) {
  context().RaiseCharacterHit(own, At(0));
  Step();
  // Command 2 clears the markers and the flash together.
  vm.SendToView<View>(ViewArgs{2});
  EXPECT_TRUE(view->activeMarkers().empty());
  EXPECT_FALSE(view->flash().shown());
  const int playsBefore = View::GetHitAnimations();
  // Three commands with a flag follow but only two count as plays: this one carries false and
  // stops the animation, while kPlay and 1 with true each start it.
  vm.SendToView<View>(ViewArgs{1, false});
  EXPECT_FALSE(UIHelper::IsShownByScale(view->hitAnimation().root()->transform())) << "shown and hidden at once";
  vm.SendToView<View>(ViewArgs{View::AnimCommand::kPlay, true});
  EXPECT_TRUE(UIHelper::IsShownByScale(view->hitAnimation().root()->transform()));
  vm.SendToView<View>(ViewArgs{1, true});
  EXPECT_EQ(View::GetHitAnimations() - playsBefore, 2) << "both commands play; a stop is no play";
  kestrel::testing::LogCapture log;
  // One command lacks its flag and the other is unknown. Between them they log a single matching
  // warning, and only in a verbose build.
  vm.SendToView<View>(ViewArgs{1});
  vm.SendToView<View>(ViewArgs{7});
  EXPECT_EQ(log.Count(engine::LogType::Warning, "damage direction"), Log::kVerbose ? 1u : 0u);
}

}  // namespace
}  // namespace kestrel::ui::testing
