// The surveillance camera in a running battle: its in-use indicator, the
// break and the automatic exit of its viewer, the disabled viewer forced out,
// the look within its limits from input and from the server, and the looks
// a loopback battle server receives, reveals heard through the viewed camera
// and the looping effect that status 7 drives.

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleManager.h"
#include "battle/ports/Views.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/CameraRig.h"
#include "battle/session/InputState.h"
#include "battle/session/SpectateList.h"
#include "config/SampleTables.h"
#include "config/ConfigTables.h"
#include "core/PackedIdUtil.h"
#include "platform/SoundEngine.h"
#include "platform/SoundIds.h"
#include "render/pool/PrefabRegistry.h"
#include "support/LogCapture.h"
#include "ui/panels/hints/HintCenter.h"
#include "world/BattleServerFixture.h"
#include "world/level/LevelFixture.h"
#include "world/objects/LocalViewer.h"
#include "world/objects/DestructibleProp.h"

namespace kestrel::world::testing {
namespace {

// Keeps the ids in call order, repeats included, so a test can compare the whole list and notice a
// hint raised twice.
struct Hints final : ui::HintHandler {
  std::vector<int> shown, hidden;
  void Show(const ui::HintRequest& r, bool) override { shown.push_back(r.Id); }
  void Hide(int id) override { hidden.push_back(id); }
};

class CameraTest : public LevelTest {
 protected:
  // Settings and scene are written before a test makes its first camera. The server is not
  // connected here; the tests that look at messages connect it themselves.
  CameraTest() {
    config::testing::LoadSampleTables();
    // The times the tests count against: a broken camera moves its viewer on after 1 s, and a
    // disabled viewer is forced out 2 s into the effect.
    WriteSettings(R"("CameraPropSettings": {"BreakLeaveDelay": 1.0, "DisabledLeaveTime": 2.0})");
    // Two destruction effects are enough for a camera's break. With a single one the break logs an
    // error, which a test below relies on.
    WriteScene(2);
    ui::HintCenter::RegisterHandler(hints, 0, false);
    Context().SetLocalAgent(&viewer);
    LiveAt(0);
  }
  // The session and the context hold plain pointers to the camera and to the viewer member, so
  // both are cleared here, before the members go. Input state, post effect mode, hint handlers and
  // config tables are process-wide and would otherwise carry over into the next test.
  ~CameraTest() override {
    Session().SetFocus(nullptr);
    Context().SetLocalAgent(nullptr);
    ui::HintCenter::ClearHandlers();
    battle::InputState::GetInstance().ResetAll();
    settings::CameraPostEffect::SetMode(0);
    config::ConfigTables::Clear();
  }
  void WriteScene(int effects) {
    std::string list;
    // The separator goes before each entry but the first: 2 gives two entries with one comma, 0 an
    // empty list.
    for (int i = 0; i < effects; ++i) list += std::string(i ? ", " : "") + R"({"Name": "", "Value": 1})";
    dir_.Write("settings/SceneSettings.asset",
               R"({"kind": "settings", "type": "SceneSettings", "name": "Scene", "fields": {"Effects": {"DestructionEffects": [)" +
                   list + "]}}}");
  }
  /// A camera with its indicator and debris, started.
  Ref<DestructibleProp> Camera(int id) {
    Ref<GameObject> go = GameObject::Create("camera" + std::to_string(id));
    Ref<GameObject> indicator = GameObject::Create("indicator");
    Ref<GameObject> debris = GameObject::Create("debris");
    indicator->transform()->SetParent(go->transform());
    debris->transform()->SetParent(go->transform());
    // Inactive while the id, limits and parts are filled in, so that the camera comes to life on
    // activation with all of them in place. The frame after that lets it start.
    go->SetActive(false);
    Ref<DestructibleProp> camera = go->AddComponent<DestructibleProp>();
    camera->SetId(id);
    camera->yawLimit = 40;
    camera->pitchLimit = 20;
    camera->indicator = indicator;
    camera->debris = debris;
    camera->meshFilter = go->AddComponent<engine::MeshFilter>();
    camera->brokenMesh = engine::Mesh::Create("broken");
    go->SetActive(true);
    Frame(0.01);
    return camera;
  }
  /// The local player looks through the camera.
  void View(DestructibleProp& camera) {
    // Both steps are needed: the focus makes this the camera the session looks through, and Attach
    // lets it fill in the shared pose.
    Session().SetFocus(&camera);
    camera.Attach(pose);
  }
  /// The spectate list of `viewed` and a new camera for every other id; its id entries hold a scene
  /// item's id, as the drone cars put theirs there, which no camera request may name.
  std::vector<Ref<DestructibleProp>> SpectateList(DestructibleProp& viewed, std::vector<int> ids) {
    // The list is built from plain pointers, so the caller has to hold on to the returned
    // references for as long as the list is in use. The viewed camera is not among them, as the
    // caller already owns it.
    std::vector<Ref<DestructibleProp>> others;
    std::vector<battle::IViewingProp*> entries;
    for (int id : ids) {
      // The viewed camera enters the list itself, at its own place in the order. With {12, 10} it
      // stands last, so the camera after it is found by wrapping round to 12.
      if (id == viewed.GetPropId()) {
        entries.push_back(&viewed);
        continue;
      }
      others.push_back(Camera(id));
      entries.push_back(others.back().get());
    }
    auto list = std::make_shared<battle::SpectateList>(entries);
    list->Add(ecs::PackedId(kCarId));
    battle::BattleManager::GetInstance()->SetSpectateList(list);
    return others;
  }
  // Cut down to 32 bits this would read 30, an id that no case lists, so a request that wrongly
  // named the car would stand out among the expected ids.
  static constexpr uint64_t kCarId = (uint64_t{29} << 54) | 30;
  /// Each leave (104) as -1 and each camera request (105) as its id, in order, once `last` arrived.
  std::vector<int64_t> Leaves(int64_t last) {
    // The result of Pump is not looked at. If the awaited value does not come, the list gathered
    // so far is returned and the caller's comparison fails with it.
    std::vector<int64_t> out;
    server.Pump([&] {
      // Received holds the whole history, so the list is rebuilt on each try; without the clear,
      // earlier messages would be counted again.
      out.clear();
      for (const auto& r : server.Received()) {
        if (dynamic_cast<const net::BattleMessage104*>(r.message.get())) out.push_back(-1);
        // Going through an unsigned 32-bit value keeps ids from ever being negative, so none can
        // be mistaken for the -1 of a leave.
        if (const auto* m = dynamic_cast<const net::BattleMessage105*>(r.message.get()))
          out.push_back(static_cast<uint32_t>(m->Data.Field1));
      }
      return !out.empty() && out.back() == last;
    });
    return out;
  }

  Hints hints_;
  // The registry takes a shared pointer, but the handler is a member of the fixture, so the
  // deleter does nothing. A default one would try to free memory that was never allocated by
  // itself.
  std::shared_ptr<Hints> hints = std::shared_ptr<Hints>(&hints_, [](Hints*) {});
  Viewer viewer;
  battle::CameraPose pose;
  BattleServer server;
};

TEST_F(CameraTest, TheIndicatorShowsAUserToOthersOnlyAndNeverOnABrokenCamera) {
  Ref<DestructibleProp> camera = Camera(3);
  EXPECT_FALSE(camera->debris->activeSelf()) << "hidden at set-up";
  EXPECT_FALSE(camera->indicator->activeSelf());
  // Only the addresses matter: they serve as the identities of two users, and the values are not
  // read here.
  int user = 0, other = 0;
  camera->SetUser(&user, 1);
  EXPECT_TRUE(camera->indicator->activeSelf());
  // A zero from someone other than the registered user changes nothing, so the first user stays
  // registered until the matching call at the end of the test.
  camera->SetUser(&other, 0);
  EXPECT_TRUE(camera->indicator->activeSelf()) << "only the user itself clears";
  View(*camera);
  EXPECT_FALSE(camera->indicator->activeSelf()) << "not to its viewer";
  EXPECT_TRUE(pose.ownSettings);
  EXPECT_FLOAT_EQ(pose.nearClipPlane, 0.1f);
  // The user was never cleared, so the indicator comes back as soon as the local player stops
  // looking through the camera.
  camera->Detach(pose);
  Session().SetFocus(nullptr);
  EXPECT_TRUE(camera->indicator->activeSelf());
  EXPECT_FALSE(pose.ownSettings);

  camera->Break();
  EXPECT_FALSE(camera->indicator->activeSelf());
  EXPECT_TRUE(camera->debris->activeSelf());
  EXPECT_EQ(camera->meshFilter->sharedMesh.get(), camera->brokenMesh.get());
  EXPECT_TRUE(hints_.shown.empty()) << "no hint when nobody looks through it";
  // Taking back the destroyed flag undoes only part of the break: the indicator follows the flag
  // and the user again, while the debris stays out.
  camera->SetDestroyed(false);
  EXPECT_TRUE(camera->indicator->activeSelf());
  EXPECT_TRUE(camera->debris->activeSelf()) << "the break stays visible";
  camera->SetUser(&user, 0);
  EXPECT_FALSE(camera->indicator->activeSelf());

  EXPECT_EQ(GameMain::GetInstance().FindObject(camera->GetId()), camera.get()) << "found by its packed id";
  EXPECT_EQ(camera->GetId(), ecs::PackedId(3));
}

// Each case breaks a new camera 10 under a different viewer and list. The server's history runs on
// through all cases, so the expected messages are gathered along the way and compared once at the
// end, which also proves their order.
TEST_F(CameraTest, BreakingTheViewedCameraHintsAndLeavesOrMovesOnAfterTheDelay) {
  server.Connect();
  struct Case {
    bool blocked;
    int team;
    std::vector<int> list;
    std::vector<int64_t> sent;
  };
  // Team 1 with the server value 1 has no camera access.
  const std::vector<Case> cases = {
      {false, 0, {10, 11}, {-1}},  // plain leave
      {true, 0, {10, 11}, {11}},   // blocked: the next camera
      {true, 0, {10}, {-1}},       // blocked, no other camera: leave
      {false, 1, {10}, {}},        // no access, nowhere to go: stays
      {false, 1, {12, 10}, {12}},  // no access: the next camera, wrapping
  };
  Context().SetServerValue(1);
  std::vector<int64_t> expected;
  for (const Case& c : cases) {
    viewer.body.blocked = c.blocked;
    viewer.body.team = c.team;
    Ref<DestructibleProp> camera = Camera(10);
    const std::vector<Ref<DestructibleProp>> others = SpectateList(*camera, c.list);
    View(*camera);
    // Hints pile up over the cases as well, so each case looks only at the growth since its own
    // start.
    const size_t shown = hints_.shown.size();
    camera->Break();
    ASSERT_EQ(hints_.shown.size(), shown + 1);
    EXPECT_EQ(hints_.shown.back(), DestructibleProp::kBrokenHint);
    // Three frames make 0.9 s, just short of the 1 s delay; the 0.2 s frame below brings it to 1.1
    // s.
    for (int i = 0; i < 3; ++i) Frame(0.3);
    camera->UpdatePose(pose);
    EXPECT_FALSE(camera->IsExitHandled()) << "before the delay";
    Frame(0.2);
    camera->UpdatePose(pose);
    // The second update must not send again. A repeated request would turn up as an extra entry in
    // the final comparison.
    camera->UpdatePose(pose);
    // Handled means that the exit was dealt with, not that something was sent: the fourth case
    // sends nothing and still ends up here.
    EXPECT_TRUE(camera->IsExitHandled());
    expected.insert(expected.end(), c.sent.begin(), c.sent.end());
    // Focus and list point at the cameras without owning them, so both are let go before the
    // cameras are destroyed. That also frees ids 10 to 12 for the next case.
    Session().SetFocus(nullptr);
    battle::BattleManager::GetInstance()->SetSpectateList(nullptr);
    for (const Ref<DestructibleProp>& other : others) engine::Object::DestroyImmediate(other->gameObject().get());
    engine::Object::DestroyImmediate(camera->gameObject().get());
  }
  // A marker after the last case: nothing else came between.
  dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender())->SendMessage105(999);
  expected.push_back(999);
  EXPECT_EQ(Leaves(999), expected);
}

TEST_F(CameraTest, ADisabledViewerIsForcedOutOnceAndADisabledCameraShowsItsHint) {
  server.Connect();
  Ref<DestructibleProp> camera = Camera(21);
  View(*camera);
  viewer.disabled = true;
  viewer.since = 1;
  // The effect began at 1, so this is 1.5 s in, under the allowed 2 s; the next step, at 3.5, is
  // 2.5 s in.
  LiveAt(2.5);
  camera->UpdatePose(pose);
  EXPECT_FALSE(camera->IsExitHandled()) << "within the allowed time";
  LiveAt(3.5);
  camera->UpdatePose(pose);
  camera->UpdatePose(pose);
  EXPECT_EQ(hints_.shown, std::vector<int>{DestructibleProp::kForcedOutHint}) << "once";
  const auto reports = server.Of<net::BattleMessage142>(1);
  ASSERT_EQ(reports.size(), 1u);
  // The report names the camera by kind 13 and its prop id 21 composed together, not by the bare
  // packed id that GetId returns.
  EXPECT_EQ(static_cast<uint64_t>(reports[0].Data.ObjectId), PackedIdUtil::ComposeKindOwner(13, 21));
  EXPECT_EQ(static_cast<uint16_t>(reports[0].Data.ActionValue), 4) << "the held item's slot";
  EXPECT_EQ(Leaves(-1), std::vector<int64_t>{-1});

  // From here the viewer is free again and the camera itself is under status 7, which blocks its
  // use without forcing anyone out.
  viewer.disabled = false;
  camera->GetStatus().SetValue(7, 1);
  camera->EnterUseState(true);
  EXPECT_FALSE(camera->IsInUseState()) << "a disabled camera is not in use";
  // The request is not reset between the updates, so it is still pending when the status ends, and
  // the next update can act on it.
  battle::InputState::GetInstance().CameraActionRequested = true;
  camera->UpdatePose(pose);
  camera->UpdatePose(pose);
  EXPECT_EQ(camera->GetStateMachine().GetCurrent(), &camera->GetIdleState()) << "no scan while disabled";
  EXPECT_EQ(std::count(hints_.shown.begin(), hints_.shown.end(), DestructibleProp::kDisabledHint), 1);
  camera->GetStatus().SetValue(7, 0);
  camera->UpdatePose(pose);
  EXPECT_TRUE(camera->IsInUseState());
  // The list holds just this one id: the end of the status takes down its own hint once and leaves
  // the forced-out hint alone.
  EXPECT_EQ(hints_.hidden, std::vector<int>{DestructibleProp::kDisabledHint});
}

TEST_F(CameraTest, TheLookStaysWithinItsLimitsWhateverTheInputOrTheServerSends) {
  Ref<DestructibleProp> camera = Camera(4);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  // NaN is covered by the same checks, since a comparison with NaN is false: a stored NaN would
  // fail them just as a value past the limit would.
  for (float v : {1000.0f, -1000.0f, inf, -inf, nan}) {
    camera->SetYaw(v);
    camera->SetPitch(v);
    ASSERT_LE(std::fabs(camera->GetYaw()), 40) << v;
    ASSERT_LE(std::fabs(camera->GetPitch()), 20) << v;
  }
  camera->ReceiveLook(500.0f, -500.0f);
  camera->ReceiveLook(nan, inf);  // ignored: the last values stay
  // Half a second is well beyond the 0.125 s a received look takes to play, so the values read
  // next are the end points, held at 40 and -20.
  for (int i = 0; i < 10; ++i) Frame(0.05);
  EXPECT_FLOAT_EQ(camera->GetYaw(), 40);
  EXPECT_FLOAT_EQ(camera->GetPitch(), -20);

  camera->SetLocallyControlled(true);
  View(*camera);
  camera->OnControlStart();
  // The look starts at the limits the server's values left it at, so the first delta pushes
  // further outwards, the second swings right across the range, and the last is no number at all.
  for (float d : {300.0f, -900.0f, nan}) {
    battle::InputState::GetInstance().TouchDelta = {d, -d};
    camera->UpdatePose(pose);
    ASSERT_LE(std::fabs(camera->GetYaw()), 40) << d;
    ASSERT_LE(std::fabs(camera->GetPitch()), 20) << d;
  }
}

TEST_F(CameraTest, ServerLooksPlayAsEighthSecondSegmentsUnlessThisClientControlsTheCamera) {
  Ref<DestructibleProp> camera = Camera(5);
  // The look moves from 0 towards the target in a straight line. After 0.05 s of 0.125 s, 0.4 of
  // the way is done: 10 * 0.4 = 4 for the yaw and 4 * 0.4 = 1.6 for the pitch.
  camera->ReceiveLook(10.0f, 4.0f);
  Frame(0.05);
  EXPECT_NEAR(camera->GetYaw(), 4, 1e-3f) << "0.05 of 0.125 s";
  EXPECT_NEAR(camera->GetPitch(), 1.6f, 1e-3f);
  // This brings the time to 0.15 s, past the end of the segment; the yaw has to stop at its target
  // and not run on beyond it.
  Frame(0.1);
  EXPECT_FLOAT_EQ(camera->GetYaw(), 10);
  camera->ReceiveLook(std::nullopt, -6.0f);
  int called = 0;
  camera->SetPendingCallback([&] { ++called; });
  Frame(0.5);
  EXPECT_EQ(called, 1);
  EXPECT_FLOAT_EQ(camera->GetPitch(), 4) << "not applied in the callback's frame";
  // The frame that ran the callback left the pitch at 4, so the look is received anew before -6 is
  // expected.
  camera->ReceiveLook(std::nullopt, -6.0f);
  Frame(0.5);
  EXPECT_FLOAT_EQ(camera->GetYaw(), 10) << "an absent yaw keeps the last one";
  EXPECT_FLOAT_EQ(camera->GetPitch(), -6);

  camera->SetLocallyControlled(true);
  camera->ReceiveLook(-30.0f, 0.0f);
  Frame(0.5);
  EXPECT_FLOAT_EQ(camera->GetYaw(), 10) << "ignored while this client controls it";
}

// The steps add up small movements to show that a look is measured against the last one sent, not
// against the previous frame. Movement made too early is held back, not lost.
TEST_F(CameraTest, LooksAreSentAtMostEveryEighthSecondAndOnlyWhenTheyMovedAHundredthDegree) {
  server.Connect();
  Ref<DestructibleProp> camera = Camera(6);
  camera->SetLocallyControlled(true);
  View(*camera);
  camera->OnControlStart();
  battle::InputState& input = battle::InputState::GetInstance();
  // Time moves before the input is applied, so the update that takes in a touch already sees the
  // new time when it decides whether to send.
  auto step = [&](float seconds, float dx, float dy) {
    Frame(seconds);
    input.TouchDelta = {dx, dy};
    camera->UpdatePose(pose);
  };
  step(0.05, 5, 0);       // too soon after the start
  step(0.1, 0, 0);        // sent: yaw 5
  step(0.2, 0.004f, 0);   // under a hundredth
  step(0.2, 0.004f, 0);   // still under
  // Three steps of 0.004 make 0.012 since the yaw of 5 was sent, now over 0.01. A touch of -2
  // downwards gives a pitch of +2.
  step(0.2, 0.004f, -2);  // yaw moved 0.012 and pitch 2: both
  step(0.05, 3, 0);       // too soon
  step(0.05, 0, 0);       // too soon
  // The three steps since the last send make 0.15 s, over the eighth of a second. The 3 degrees
  // held back since the first of them go out now, as 5.012 + 3 = 8.012, and the unchanged pitch is
  // left out.
  step(0.05, 0, 0);       // sent: yaw only
  const auto looks = server.Of<net::BattleMessage108>(3);
  ASSERT_EQ(looks.size(), 3u);
  // An absent field is read as NaN, which equals nothing, so a comparison fails cleanly where
  // reading an empty optional would be undefined.
  auto yaw = [](const net::BattleMessage108& m) { return m.Data.Field3 ? m.Data.Field3->value : nan(""); };
  auto pitch = [](const net::BattleMessage108& m) { return m.Data.Field2 ? m.Data.Field2->value : nan(""); };
  EXPECT_EQ(static_cast<uint32_t>(looks[0].Data.Field1), 6u);
  EXPECT_FLOAT_EQ(yaw(looks[0]), 5);
  EXPECT_FALSE(looks[0].Data.Field2.has_value());
  EXPECT_NEAR(yaw(looks[1]), 5.012f, 1e-4f);
  EXPECT_FLOAT_EQ(pitch(looks[1]), 2);
  EXPECT_NEAR(yaw(looks[2]), 8.012f, 1e-4f);
  EXPECT_FALSE(looks[2].Data.Field2.has_value());
}

TEST_F(CameraTest, ABreakWithoutTheCameraEffectEntryIsLoggedAndStillBreaks) {
  // Drops what is already loaded, so that the scene settings rewritten with a single effect are
  // the ones the camera finds.
  engine::Resources::UnloadAll();
  WriteScene(1);
  Ref<DestructibleProp> camera = Camera(7);
  kestrel::testing::LogCapture log;
  camera->Break();
  EXPECT_EQ(log.Count(engine::LogType::Error, "destruction effects"), 1u) << log.Dump();
  EXPECT_TRUE(camera->IsDestroyed());
  EXPECT_TRUE(camera->debris->activeSelf());
}


TEST_F(CameraTest, ARevealIsHeardThroughTheViewedCameraOnlyAndStatusSevenDrivesTheLoopingEffect) {
  Ref<GameObject> loop = GameObject::Create("loop prefab");
  render::PrefabRegistry::Register(DestructibleProp::kLoopEffectName, loop, 1);
  Ref<DestructibleProp> camera = Camera(5);
  // Counts by event id, so other sounds posted in the meantime do not matter.
  auto reveals = [] {
    const uint32_t id = platform::SoundEventIds::Get(DestructibleProp::kRevealSound);
    int n = 0;
    for (const auto& p : platform::SoundEngine::StandIn()->posted()) n += p.eventId == id;
    return n;
  };
  platform::SoundEngine::StandIn()->Clear();
  battle::RevealList someone;
  someone.entries.push_back({2, {1, 0, 1}});
  Context().RaiseSideOneRevealed(someone);
  EXPECT_EQ(reveals(), 0) << "not viewed";
  View(*camera);
  Context().RaiseSideOneRevealed(battle::RevealList{});
  EXPECT_EQ(reveals(), 0) << "nobody revealed";
  Context().RaiseSideOneRevealed(someone);
  EXPECT_EQ(reveals(), 1);

  EXPECT_EQ(camera->GetLoopEffect(), nullptr);
  camera->GetStatus().SetValue(battle::StatusBoard::kDisabling, 1);
  EXPECT_NE(camera->GetLoopEffect(), nullptr) << "status 7 starts the looping effect";
  camera->GetStatus().SetValue(battle::StatusBoard::kDisabling, 0);
  EXPECT_EQ(camera->GetLoopEffect(), nullptr) << "and its end releases it";

  // The session keeps a plain pointer to the viewed camera, so the focus goes first. Destroy takes
  // effect with the next frame, hence the frame before the handler count is checked.
  Session().SetFocus(nullptr);
  Object::Destroy(camera->gameObject());
  Frame(0.01);
  Context().RaiseSideOneRevealed(someone);  // the handler went with the camera
  EXPECT_EQ(Context().SideOneRevealed.Count(), 0u);
  render::PrefabRegistry::Clear();
}

TEST_F(CameraTest, AScanReleasedEarlySendsNothingAndACompletedOneReportsWithTheSensorsAngles) {
  server.Connect();
  Ref<DestructibleProp> camera = Camera(31);
  camera->effectPoint = camera->transform();
  // Three different angles, so that a report with its axes swapped cannot pass.
  camera->transform()->SetRotation(engine::Quaternion::Euler(10, 20, 30));
  View(*camera);
  battle::InputState& input = battle::InputState::GetInstance();
  input.CameraActionRequested = true;
  camera->UpdatePose(pose);
  // Requests last until they are reset; without this the press would be seen again by the next
  // update.
  input.ResetFrame();
  EXPECT_TRUE(camera->IsInUseState());
  Frame(0.3);
  camera->UpdatePose(pose);
  input.CameraSecondRequested = true;
  camera->UpdatePose(pose);
  input.ResetFrame();
  EXPECT_FALSE(camera->IsInUseState());
  const float kept = camera->GetScanProgress();
  EXPECT_GT(kept, 0.0f);

  input.CameraActionRequested = true;
  camera->UpdatePose(pose);
  input.ResetFrame();
  // 1.6 s exceeds the scan's length even from zero, so the outcome does not depend on whether the
  // kept progress counts.
  for (int i = 0; i < 16; ++i) Frame(0.1);  // past the 1.5 s of the default scan
  camera->UpdatePose(pose);
  EXPECT_FALSE(camera->IsInUseState()) << "back to idle once reported";
  const auto results = server.Of<net::BattleMessage101>(1);
  ASSERT_EQ(results.size(), 1u) << "only the completed scan";
  EXPECT_EQ(static_cast<uint32_t>(results[0].Data.Field1), 31u);
  EXPECT_NEAR(static_cast<float>(results[0].Data.Field3), 30, 1e-2f) << "z first";
  EXPECT_NEAR(static_cast<float>(results[0].Data.Field2), 20, 1e-2f);
  // Nobody is in sight, and the completed scan is reported all the same, with an empty list.
  EXPECT_TRUE(results[0].Data.Characters.Items().empty());
}

// The interface's side of the views: what is up.
struct ShownViews final : battle::ViewPort {
  std::vector<int> up;
  // An id is listed at most once however often it is opened, so a single Hide takes it down.
  void Open(int id, int, bool, const std::any&) override {
    if (std::find(up.begin(), up.end(), id) == up.end()) up.push_back(id);
  }
  void Hide(int id) override { up.erase(std::remove(up.begin(), up.end(), id), up.end()); }
  void Close(int id) override { Hide(id); }
  void CloseAll() override { up.clear(); }
  void Refresh(int, bool, const battle::ViewArgs&) override {}
  bool IsVisible(int id) override { return std::find(up.begin(), up.end(), id) != up.end(); }
  void PreloadViews(int) override {}
  void OpenPrompt(battle::PromptView, const std::any&) override {}
  void HidePrompt(battle::PromptView) override {}
  void ClosePrompt(battle::PromptView) override {}
  void HidePrompts() override {}
};

// The server tells of the local player's use of a camera: the session focuses it and hands it the
// control, which opens the camera's controls in place of the battle controls and takes the look
// from input; the end of the use, or a look without the control, ends it once.
TEST_F(CameraTest, TheServersWordThatTheLocalPlayerUsesTheCameraHandsItTheControlUntilTheUseEnds) {
  constexpr int kControls = 12, kCameraControls = 25;
  ShownViews screen;
  // The port installed before is put back at the end, because the screen is a local and must not
  // stay installed after the test.
  battle::ViewPort* before = battle::Views::Installed();
  battle::Views::Install(&screen);
  Ref<DestructibleProp> camera = Camera(7);
  const int local = viewer.body.id;
  Session().SetLocalPlayerId(static_cast<uint8_t>(local));
  // The player starts out in the own character with the battle controls up, which is what the end
  // of the use has to return to.
  Session().SetFocus(&viewer);
  screen.Open(kControls, 0, true, {});

  // The third argument selects the case: 1 is use with the control, 2 looking through without it,
  // and 3 the end of the use.
  Session().OnPropInteraction(local, camera.get(), 1, false);
  EXPECT_TRUE(camera->IsLocallyControlled());
  EXPECT_TRUE(DestructibleProp::IsFocusedView(camera.get()));
  EXPECT_TRUE(screen.IsVisible(kCameraControls));
  EXPECT_FALSE(screen.IsVisible(kControls)) << "the camera's controls take the battle controls' place";

  Session().OnPropInteraction(local, camera.get(), 3, true);
  EXPECT_FALSE(camera->IsLocallyControlled());
  EXPECT_FALSE(screen.IsVisible(kCameraControls));
  EXPECT_FALSE(DestructibleProp::IsFocusedView(camera.get())) << "back to the own character";

  Session().OnPropInteraction(local, camera.get(), 1, false);
  ASSERT_TRUE(camera->IsLocallyControlled());
  Session().OnPropInteraction(local, camera.get(), 2, false);
  EXPECT_FALSE(camera->IsLocallyControlled()) << "looked through without the control";
  EXPECT_FALSE(screen.IsVisible(kCameraControls));
  EXPECT_TRUE(DestructibleProp::IsFocusedView(camera.get()));
  // Opened by hand while the camera is not controlled here. A second end of control would close
  // the view again, so its staying up shows that ending is tied to having had the control.
  screen.Open(kCameraControls, 0, true, {});
  Session().OnPropInteraction(local, camera.get(), 2, false);
  EXPECT_TRUE(screen.IsVisible(kCameraControls)) << "not controlled here: nothing to end again";
  battle::Views::Install(before);
}

}  // namespace
}  // namespace kestrel::world::testing
