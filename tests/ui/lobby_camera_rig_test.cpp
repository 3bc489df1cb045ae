// The lobby camera rig on a manual clock: drags within a point's yaw range
// and the pitch bounds, the overview's own turning, moves between points, taps
// on the points' objects, the markers behind the obstruction layer, and the
// music and scene-change answers.
#include <gtest/gtest.h>

#include "UiTestBase.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Screen.h"
#include "engine/physics/Collider.h"
#include "settings/GameLayers.h"
#include "ui/DragInputPanel.h"
#include "ui/InterfaceMusic.h"
#include "ui/LanguageManager.h"
#include "ui/LobbyCameraRig.h"

namespace kestrel::ui::testing {
namespace {

// Counts how often its object is switched on. An object turned off and on again ends up active as
// before, so its state alone would not show a restart.
class EnableCounter final : public engine::Behaviour {
 public:
  int enables = 0;
  void OnEnable() override { ++enables; }
  // A clone starts again at zero; the count is not carried over.
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<EnableCounter>(); }
};

// Point i's pivot sits at (100 i, 0, 0), its mount 10 units in front of it
// (toward -z) looking along +z; pivot 3 starts turned to yaw 90.
class LobbyRig : public UiTestBase {
 protected:
  LobbyRig() {
    // The hooks must be in place before the rig is added, or its subscription would not be caught.
    // The second keeps the rig's handler so that tests can play music states, and returns 7 as the
    // token; the third records the token handed back on removal.
    InterfaceMusic::SetHooks({nullptr, [this](std::function<void(int)> h) {
                                musicHandler = std::move(h);
                                return 7;
                              },
                              [this](int token) { removed = token; }});
    auto cameraObject = engine::GameObject::Create("LobbyCamera");
    cameraObject->AddComponent<engine::Camera>();
    rig = cameraObject->AddComponent<LobbyCameraRig>();
    for (int i = 0; i < LobbyCameraRig::kPoints; ++i) {
      auto pivot = engine::GameObject::Create("Pivot" + std::to_string(i));
      pivot->transform()->SetPosition({100.0f * i, 0, 0});
      if (i == 3) pivot->transform()->SetEulerAngles({0, 90, 0});
      auto mount = engine::GameObject::Create("Mount" + std::to_string(i));
      mount->transform()->SetPosition({100.0f * i, 0, -10});
      rig->pivots[static_cast<size_t>(i)] = pivot;
      rig->mounts[static_cast<size_t>(i)] = mount;
    }
    auto input = Child("Input");
    panel = input->AddComponent<DragInputPanel>();
    auto button = Child("Back", input);
    panel->button = button->AddComponent<engine::Button>();
    // The panel takes its button's clicks while enabled.
    input->SetActive(false);
    input->SetActive(true);
    rig->inputObject = input;
    // Markers start at point 1, since the overview has none: markers[0] belongs to point 1 and
    // markers[1] to point 2.
    for (int i = 0; i < LobbyCameraRig::kMarkers; ++i) rig->markers[static_cast<size_t>(i)] = Child("Marker");
    rig->overviewOnlyObject = Child("OverviewOnly");
    rig->hideableObject = Child("Hideable");
    rig->restartObject = Child("Restart");
    restarts = rig->restartObject->AddComponent<EnableCounter>();
    for (auto* label : {&rig->labelOne, &rig->labelTwo}) {
      auto go = Child("Label");
      go->AddComponent<engine::Text>();
      *label = go->AddComponent<LocalizedText>();
    }
    // The lists leave out the overview as well, so point 3 takes the third entries, 103 and 203.
    rig->labelOneTexts = {101, 102, 103, 104, 105};
    rig->labelTwoTexts = {201, 202, 203, 204, 205};
    // The first frame comes after all fields are filled, so the rig's first update finds them set.
    Frame(0.01);
  }
  // The hooks capture this fixture and must not outlive it.
  ~LobbyRig() override { InterfaceMusic::SetHooks({}); }

  engine::Ref<engine::Transform> Pivot(int i) { return rig->pivots[static_cast<size_t>(i)]->transform(); }
  // Plays one whole drag. The frame lies between OnDrag and OnPointerUp so that the rig sees the
  // movement while the pointer is still down. Twelve units turn the yaw by one degree, so 120
  // units are 10 degrees.
  void Drag(float dx, float dy) {
    engine::PointerEventData e;
    panel->OnPointerDown(e);
    e.delta = {dx, dy};
    panel->OnDrag(e);
    Frame(0.02);
    panel->OnPointerUp(e);
  }
  /// Frames until the move ends (a second and a frame).
  void Settle() {
    // A move takes five of these frames, one at the start position and four quarter seconds. The
    // limit of ten keeps a move that never ends from hanging the test.
    for (int i = 0; i < 10 && rig->moving(); ++i) Frame(0.25);
    ASSERT_FALSE(rig->moving());
  }
  void MoveTo(int point) {
    rig->SelectPoint(point);
    Settle();
  }

  engine::Ref<LobbyCameraRig> rig;
  engine::Ref<DragInputPanel> panel;
  engine::Ref<EnableCounter> restarts;
  std::function<void(int)> musicHandler;
  int removed = 0;
};

TEST_F(LobbyRig, DragsStayWithinAPointsYawRangeAndThePitchBounds) {
  MoveTo(3);
  // The 60 degrees are cut to 45 by the point's range around its starting yaw of 90, hence 135
  // below.
  for (int i = 0; i < 6; ++i) Drag(120, 0);  // 720 units: 60 degrees
  EXPECT_NEAR(Pivot(3)->eulerAngles().y, 135, 1e-3) << "the anchor's yaw plus 45";
  Drag(120, 0);
  EXPECT_NEAR(Pivot(3)->eulerAngles().y, 135, 1e-3);
  // Pitch is read from z. A drag towards negative y raises it to its bound of 10, and the opposite
  // drag lowers it to -5, which reads back as 355.
  Drag(0, -300);
  EXPECT_NEAR(Pivot(3)->eulerAngles().z, 10, 1e-3);
  Drag(0, 600);
  EXPECT_NEAR(Pivot(3)->eulerAngles().z, 355, 1e-3) << "-5 degrees";

  MoveTo(0);
  // Taken after the move, because the overview's yaw need not be zero by then. The drags use
  // frames of 0.02 seconds, too short for its own turning to start and disturb the sum.
  const float start = Pivot(0)->eulerAngles().y;
  for (int i = 0; i < 6; ++i) Drag(120, 0);
  EXPECT_NEAR(LobbyCameraRig::NormalizeAngle(Pivot(0)->eulerAngles().y - start), 60, 1e-3)
      << "the overview turns by the whole drag";
}

TEST_F(LobbyRig, AYawRangeAcrossZeroClampsOnlyTheGap) {
  struct Case {
    float value, min, max, expected;
  };
  // A range of -25 to 65 leaves the gap 65 to 335. In it 100 is nearer to 65, and 300 is nearer to
  // -25, returned as 335. For 20 to 160 the gap itself passes through zero, so 200 goes to 160 and
  // 5 goes to 20.
  for (const Case& c : {Case{100, -25, 65, 65}, Case{300, -25, 65, 335}, Case{10, -25, 65, 10},
                        Case{200, 20, 160, 160}, Case{5, 20, 160, 20}, Case{100, 20, 160, 100}}) {
    EXPECT_FLOAT_EQ(rig->ClampAngle(c.value, c.min, c.max), c.expected) << c.value << " in " << c.min << ".." << c.max;
  }
  // Whole turns are added or removed until the angle lies within one turn: -370 + 720 is 350, and
  // 725 - 720 is 5.
  EXPECT_FLOAT_EQ(LobbyCameraRig::NormalizeAngle(-370), 350);
  EXPECT_FLOAT_EQ(LobbyCameraRig::NormalizeAngle(725), 5);
}

TEST_F(LobbyRig, TheOverviewTurnsOnItsOwnHalfASecondAfterTheLastDrag) {
  float yaw = Pivot(0)->eulerAngles().y;
  Frame(0.1);
  // The overview turns half a degree per second, so 0.1 seconds give -0.05, which normalises to
  // 359.95.
  EXPECT_NEAR(LobbyCameraRig::NormalizeAngle(Pivot(0)->eulerAngles().y - yaw), 359.95f, 1e-3)
      << "at once and negative without an earlier drag";
  Drag(24, 0);
  yaw = Pivot(0)->eulerAngles().y;
  // Five frames of 0.09 are 0.45 seconds, and 0.47 with the drag's own frame, so still below the
  // half second. The next frame crosses it and turns by its full 0.1 seconds.
  for (int i = 0; i < 5; ++i) Frame(0.09);
  EXPECT_NEAR(Pivot(0)->eulerAngles().y, yaw, 1e-3) << "still within the idle delay";
  Frame(0.1);
  EXPECT_NEAR(Pivot(0)->eulerAngles().y, yaw + 0.05f, 1e-3) << "the way of the last drag";
}

TEST_F(LobbyRig, SelectionsMoveOnceAndTheOverviewUiFollowsTheMovesEnd) {
  // The first call starts the move and already changes the current point and labels; the other two
  // arrive during the move and are dropped.
  rig->SelectPoint(3);
  rig->SelectPoint(3);
  rig->SelectPoint(4);
  EXPECT_TRUE(rig->moving());
  EXPECT_EQ(rig->currentPoint(), 3) << "a selection during a move is ignored";
  EXPECT_EQ(rig->labelOne->GetTextId(), 103);
  EXPECT_EQ(rig->labelTwo->GetTextId(), 203);
  EXPECT_FALSE(rig->overviewOnlyObject->activeSelf());
  Frame(0.25);
  EXPECT_EQ(rig->transform()->position(), engine::Vector3(0, 0, -10)) << "the first moving frame is the start";
  Frame(0.25);
  Frame(0.25);
  // Two frames of 0.25 after the starting one are half of the one-second move, so x is halfway
  // from 0 to 300.
  EXPECT_NEAR(rig->transform()->position().x, 150, 1e-3) << "half the way after half the duration";
  Settle();
  Frame(0.01);
  EXPECT_EQ(rig->transform()->position(), engine::Vector3(300, 0, -10));
  EXPECT_TRUE(panel->button->gameObject()->activeSelf());

  panel->button->onClick.Invoke();  // back to the overview
  EXPECT_TRUE(rig->moving());
  EXPECT_FALSE(panel->button->gameObject()->activeSelf());
  // The two parts of the UI differ in timing: the back button goes at once, while the overview's
  // object waits until the camera has arrived.
  EXPECT_FALSE(rig->overviewOnlyObject->activeSelf()) << "not before the move ends";
  Frame(0.25);
  EXPECT_FALSE(rig->overviewOnlyObject->activeSelf());
  Settle();
  EXPECT_TRUE(rig->overviewOnlyObject->activeSelf());
  EXPECT_FALSE(panel->button->gameObject()->activeSelf());
  rig->SelectPoint(0);
  EXPECT_FALSE(rig->moving()) << "selecting the current point does nothing";
}

TEST_F(LobbyRig, ATapOnAPointsObjectOpensItAndMarkersHideBehindTheObstruction) {
  Frame(0.1);
  // A tap target straight ahead of the overview's camera.
  auto spot = engine::GameObject::Create(LobbyCameraRig::kPointNames[1]);
  // The overview's camera stands at (0, 0, -10) looking along +z, so the ray through the middle of
  // the screen meets this box.
  spot->transform()->SetPosition({0, 0, 0});
  spot->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
  // A wall on the obstruction layer across the line to point 1's pivot.
  auto wall = engine::GameObject::Create("Wall");
  // The line from the camera to pivot 1 passes (50, 0, -5), the wall's centre. The line to pivot 2
  // has z = -7.5 there, outside the wall's -6 to -4, so just the first marker is hidden.
  wall->transform()->SetPosition({50, 0, -5});
  wall->SetLayer(settings::GameLayers::Get(LobbyCameraRig::kObstructionEntry));
  wall->AddComponent<engine::BoxCollider>()->SetSize({2, 20, 2});
  Frame(0.1);
  EXPECT_FALSE(rig->markers[0]->activeSelf());
  for (int i = 1; i < LobbyCameraRig::kMarkers; ++i) EXPECT_TRUE(rig->markers[static_cast<size_t>(i)]->activeSelf()) << i;
  const engine::Vector3 screen =
      rig->gameObject()->GetComponent<engine::Camera>()->WorldToScreenPoint(rig->pivotAnchor(2)->position());
  EXPECT_EQ(rig->markers[1]->transform()->position(), screen);

  engine::PointerEventData tap;
  tap.position = {engine::Screen::width() / 2.0f + 300, engine::Screen::height() / 2.0f};
  panel->OnPointerClick(tap);
  EXPECT_FALSE(rig->moving()) << "a tap beside the object";
  // The object and tap position now match a hit, which leaves the name as the one reason for the
  // tap to be ignored.
  spot->SetName("Elsewhere");
  tap.position = {engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f};
  panel->OnPointerClick(tap);
  EXPECT_FALSE(rig->moving()) << "an object of another name";
  for (int i = 0; i < LobbyCameraRig::kMarkers; ++i) {
    spot->SetName(LobbyCameraRig::kPointNames[i]);
    panel->OnPointerClick(tap);
    EXPECT_TRUE(rig->moving()) << LobbyCameraRig::kPointNames[i];
    EXPECT_EQ(rig->currentPoint(), i + 1);
    Settle();
    // Both moves have to end before the next round, since a tap during a move would be ignored.
    rig->ReturnToOverview();
    Settle();
    Frame(0.01);  // the camera back on the overview's mount, in front of the object
  }
}

TEST_F(LobbyRig, MusicStateTwoRestartsAnObjectAndTheSceneChangeHidesOne) {
  ASSERT_TRUE(musicHandler);
  const int before = restarts->enables;
  musicHandler(1);
  EXPECT_EQ(restarts->enables, before);
  musicHandler(2);
  EXPECT_EQ(restarts->enables, before + 1);
  EXPECT_TRUE(rig->restartObject->activeSelf());

  // A reference of its own, because the rig that holds the field is destroyed below.
  const engine::Ref<engine::GameObject> hideable = rig->hideableObject;
  EventMessenger::Broadcast(EventIds::At(LobbyCameraRig::kSceneChangeEvent));
  EXPECT_FALSE(hideable->activeSelf());
  // Switched on again so that a second hide would be noticed.
  hideable->SetActive(true);
  // Destroys the component at once, without waiting for a frame, so the returned token can be
  // checked on the next line.
  engine::Object::DestroyImmediate(engine::Ref<engine::Object>(rig.get()));
  EXPECT_EQ(removed, 7);
  EventMessenger::Broadcast(EventIds::At(LobbyCameraRig::kSceneChangeEvent));
  EXPECT_TRUE(hideable->activeSelf()) << "a destroyed rig has left the event";
}

}  // namespace
}  // namespace kestrel::ui::testing
