// The ray-sampled visibility culling: the Halton table, the probe's modes
// and start-up, the job runner's volume and target answers, the ray-culled
// renderers' hide and show, and the see-through cast.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/Camera.h"
#include "engine/Jobs.h"
#include "engine/LayerMask.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsFixture.h"
#include "render/culling/CullingVolume.h"
#include "render/culling/RayCulledRenderer.h"
#include "render/culling/VisibilityJobRunner.h"
#include "render/culling/HaltonTable.h"
#include "render/culling/VisibilityProbe.h"

namespace kestrel::render {
namespace {

using engine::Bounds;
using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// Project layers of the culling, named for these tests.
constexpr int kCullable = 20, kSeeThrough = 21, kPass = 22, kHidden = 23, kBlocking = 24;

// The probe keeps its settings in statics, and layer names, screen size and worker count are
// global too. The constructor sets them and the destructor undoes what would leak into other
// tests.
class CullingTest : public engine::testing::PhysicsTest {
 protected:
  CullingTest() {
    // The tests count on culling being off after this. Those that need it on set CullingDisabled
    // to false themselves, before the probe starts.
    VisibilityProbe::StaticInit();
    // The culling looks its layers up by name, so the test layers 20 to 24 must carry the names it
    // expects.
    engine::LayerMask::SetLayerName(kCullable, CullingLayers::kCullable);
    engine::LayerMask::SetLayerName(kSeeThrough, CullingLayers::kSeeThrough);
    engine::LayerMask::SetLayerName(kPass, CullingLayers::kPassThrough);
    engine::LayerMask::SetLayerName(kHidden, CullingLayers::kHidden);
    engine::LayerMask::SetLayerName(kBlocking, CullingLayers::kBlockingB);
    // Kept small because the Halton table has a quarter as many entries as the screen has pixels:
    // 40 * 20 / 4 = 200.
    engine::Screen::SetResolution(40, 20);
  }
  ~CullingTest() override {
    // The stop source reads a member through this, so it must be taken out before the members are
    // destroyed.
    VisibilityProbe::SetSources(nullptr, nullptr);
    VisibilityProbe::StaticInit();
    for (int layer : {kCullable, kSeeThrough, kPass, kHidden, kBlocking}) engine::LayerMask::SetLayerName(layer, "");
    engine::JobSystem::SetWorkerCount(0);
  }
  /// The battle camera at the origin looking down +z, with its probe, installed as the battle's camera.
  Ref<VisibilityProbe> Probe(int rays = 8, bool start = true) {
    Ref<GameObject> go = GameObject::Create("battle camera");
    go->SetTag(engine::Camera::kMainCameraTag);
    // Start-up reads the settings, so the object stays inactive until they are in place. With
    // start false it is returned that way, for the test to change more of them first.
    go->SetActive(false);
    camera_ = go->AddComponent<engine::Camera>();
    Ref<VisibilityProbe> probe = go->AddComponent<VisibilityProbe>();
    probe->rayCount = rays;
    probe->rayLayerMask = 1 << kCullable;
    // The lambda holds its own reference to the camera, so it keeps naming this one even if
    // camera_ is assigned again. A later call to Probe replaces the source with one for the newer
    // camera.
    VisibilityProbe::SetSources([c = camera_] { return c.get(); }, [this] { return stop_; });
    if (start) {
      go->SetActive(true);
      // One frame lets the probe start and cast once, so the Halton index has already moved when a
      // test first reads it.
      Frame();
    }
    return probe;
  }
  Ref<engine::Camera> camera_;
  std::optional<bool> stop_;
};

TEST_F(CullingTest, HaltonValues) {
  struct Case {
    int index, base;
    float value;
  } cases[] = {{1, 2, 0.5f}, {2, 2, 0.25f}, {3, 2, 0.75f}, {1, 3, 1.0f / 3}, {2, 3, 2.0f / 3}, {0, 2, 0}, {-4, 3, 0}};
  // The digits of the index are mirrored behind the point: 3 is 11 in base 2, giving 1/2 + 1/4 =
  // 0.75. Zero and negative indices give 0.
  for (const Case& c : cases) EXPECT_NEAR(VisibilityProbe::Halton(c.index, c.base), c.value, 1e-7f) << c.index;

  // The probe's table of a full-sized screen holds exactly these values.
  const int count = 1920 * 1080 / 4;
  std::vector<float> table(static_cast<size_t>(count));
  for (int base : {2, 3, 5}) {
    FillHalton(table.data(), count, base);
    int differing = 0;
    // Compared without a tolerance, because the table must equal the single-value function bit for
    // bit. Counting the differences gives one message per base instead of up to 518400.
    for (int i = 0; i < count; ++i) differing += table[static_cast<size_t>(i)] != VisibilityProbe::Halton(i, base);
    EXPECT_EQ(differing, 0) << "base " << base;
  }
}

TEST_F(CullingTest, WithCullingOffTheProbeMakesNothingAndSwitchesTheNamedObjectsOff) {
  Ref<GameObject> occluders = GameObject::Create(VisibilityProbe::kCulledRootName);
  Ref<GameObject> child = GameObject::Create(VisibilityProbe::kCulledChildName);
  // The child hangs under the first root so that the test can tell the two rules apart: there only
  // the child is switched off, while the second root goes off itself.
  child->transform()->SetParent(occluders->transform(), false);
  Ref<GameObject> helpers = GameObject::Create(VisibilityProbe::kSecondRootName);
  Ref<GameObject> volume = GameObject::Create("volume");
  volume->SetTag(CullingLayers::kVolumeTag);
  volume->AddComponent<engine::BoxCollider>();
  // This volume has the tag, the collider and the component, so a count of 0 below comes from
  // culling being off and not from a volume that was overlooked.
  volume->AddComponent<CullingVolume>();

  Ref<VisibilityProbe> probe = Probe();
  EXPECT_TRUE(probe->IsStarted());
  EXPECT_FALSE(probe->GetProbeObject());
  EXPECT_EQ(probe->GetVolumeCount(), 0);
  EXPECT_EQ(probe->GetRunner(), nullptr);
  EXPECT_FALSE(child->activeSelf());
  EXPECT_TRUE(occluders->activeSelf());
  EXPECT_FALSE(helpers->activeSelf());
  const int index = probe->GetHaltonIndex();
  // Called by hand to show that even a direct call returns without using up Halton entries.
  probe->CastRays();
  EXPECT_EQ(probe->GetHaltonIndex(), index) << "no rays";
}

TEST_F(CullingTest, StartUpRulesLevelZeroAndTheMaximumDistance) {
  VisibilityProbe::CullingDisabled = false;
  // Must be set before the probe starts, since the ray mode and the doubled ray count (8 to 16)
  // are settled then.
  VisibilityProbe::Level = 0;
  Ref<VisibilityProbe> probe = Probe(8);
  EXPECT_EQ(VisibilityProbe::RayMode, 0);
  EXPECT_EQ(probe->rayCount, 16) << "mode 0 casts twice the rays";
  EXPECT_EQ(probe->GetHaltonCount(), 40 * 20 / 4);
  ASSERT_TRUE(probe->GetProbeCamera());
  EXPECT_FALSE(probe->GetProbeCamera()->enabled());
  EXPECT_EQ(probe->GetProbeCamera()->clearFlags, 4);
  EXPECT_EQ(probe->GetProbeCamera()->cullingMask(), 0);
  EXPECT_NEAR(probe->GetViewThreshold(), std::cos(30.0f), 1e-6f) << "degrees taken as radians";
  VisibilityProbe::Level = 4;

  // A maximum distance below 1 is replaced by 100, while exactly 1 is kept. It is read right after
  // activation without a frame, so the rule has to take effect at that point.
  for (auto [given, kept] : {std::pair{0.5f, 100.0f}, std::pair{1.0f, 1.0f}}) {
    Ref<VisibilityProbe> p = Probe(4, false);
    p->maxDistance = given;
    p->gameObject()->SetActive(true);
    EXPECT_EQ(p->maxDistance, kept) << given;
  }
}

TEST_F(CullingTest, TheHaltonIndexWrapsExactlyAtTheCount) {
  VisibilityProbe::CullingDisabled = false;
  engine::Screen::SetResolution(4, 4);  // four entries
  // Three rays against four entries make the wrap fall inside a batch. From index 3 the next is 6
  // % 4 = 2; code that went back to 0 at the end of the table would fail here.
  Ref<VisibilityProbe> probe = Probe(3);
  ASSERT_EQ(probe->GetHaltonCount(), 4);
  // Update casts once a frame: 3, 6 % 4 = 2, 9 % 4 = 1, ...
  const int after = probe->GetHaltonIndex();
  probe->CastRays();
  EXPECT_EQ(probe->GetHaltonIndex(), (after + 3) % 4);
  probe->CastRays();
  EXPECT_EQ(probe->GetHaltonIndex(), (after + 6) % 4);
}

TEST_F(CullingTest, InModeOneAMissPassesTheMaximumDistanceAndAHitItsDistance) {
  VisibilityProbe::CullingDisabled = false;
  // The front face lies at z = 9.5. A ray straight ahead is slightly shorter than that, as it
  // starts on the near plane, and slanted rays are longer, hence the range from 9 to 17.
  Box("wall", {0, 0, 10}, {100, 100, 1}, kCullable);
  Ref<VisibilityProbe> probe = Probe(4, false);
  // Set while the probe is inactive, so that it starts with this value and a miss can be told from
  // the default of 100.
  probe->maxDistance = 50;
  probe->gameObject()->SetActive(true);
  Frame();
  ASSERT_TRUE(probe->GetRunner());
  for (int i = 0; i < 4; ++i) {
    const float d = probe->GetRayDistances()[i];
    EXPECT_GT(d, 9.0f) << "from the near plane";
    EXPECT_LT(d, 17.0f) << "each ray stops at the wall";
  }
  probe->transform()->SetRotation(engine::Quaternion::Euler(0, 180, 0));  // facing away
  Frame();
  // The arrays still held wall distances from the frame before. A miss must overwrite them with
  // the maximum, so neither 0 nor an old value may show up.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(probe->GetRayDistances()[i], 50.0f);
}

TEST_F(CullingTest, ATeardownBetweenSchedulingAndCompletionCompletesTheJobsFirst) {
  VisibilityProbe::CullingDisabled = false;
  // With a single worker, one busy job is enough to hold back everything scheduled after it.
  engine::JobSystem::SetWorkerCount(1);
  Box("wall", {0, 0, 10}, {100, 100, 1}, kCullable);
  Ref<VisibilityProbe> probe = Probe(16);
  std::atomic<bool> release{false};
  engine::JobHandle busy = engine::JobSystem::Schedule([&] {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  });
  probe->CastRays();  // the batch waits behind the busy job
  // Released before the teardown, which waits for the batch on this thread. The other way round,
  // the worker would never get free and the wait would not end.
  release = true;
  engine::Object::DestroyImmediate(probe->gameObject().get());
  // The job refers to the local release, so it has to be finished before the test returns.
  busy.Complete();
  // The list of linked renderers is static, so destroying the probe must leave it empty.
  EXPECT_EQ(VisibilityProbe::LinkedRenderers(), nullptr);
}

// Behind the camera no ray sees the hall: it hides its renderers once its hold is over. The shelf
// (with a collider inside the porch too) follows the porch, which is kept visible; the lamp has no
// collider to find volumes by and keeps what the hall set, also once the hall is seen again.
TEST_F(CullingTest, AVolumesRenderersGoOffUnseenAndFollowEveryVolumeTheyOverlap) {
  VisibilityProbe::CullingDisabled = false;
  const auto volume = [](const char* name, Vector3 at) {
    Ref<engine::BoxCollider> box = Box(name, at, {10, 10, 10}, 0, true);
    box->gameObject()->SetTag(CullingLayers::kVolumeTag);
    // A hold of three frames lets the six frames below outlast it.
    Ref<CullingVolume> v = box->gameObject()->AddComponent<CullingVolume>();
    v->holdFrames = 3;
    return v;
  };
  Ref<CullingVolume> hall = volume("hall", {0, 0, -50});
  // The boxes overlap: the hall spans x from -5 to 5 and the porch from 3 to 13. The shelf, from
  // 3.5 to 4.5, therefore lies in both.
  Ref<CullingVolume> porch = volume("porch", {8, 0, -50});
  porch->SetForcedVisible(true);
  Ref<GameObject> lamp = Object("lamp", {-2, 4, -50});
  // Being a child is what links a renderer to the hall. The world position is kept, so the lamp
  // stays where it was made. As the first child it comes first in the linked list, before the
  // shelf.
  lamp->transform()->SetParent(hall->transform(), true);
  lamp->AddComponent<engine::MeshRenderer>();
  Ref<engine::BoxCollider> shelf = Box("shelf", {4, 0, -50}, {1, 1, 1});
  shelf->transform()->SetParent(hall->transform(), true);
  shelf->gameObject()->AddComponent<engine::MeshRenderer>();
  const auto on = [](const Ref<GameObject>& o) { return o->GetComponent<engine::Renderer>()->enabled(); };

  Ref<VisibilityProbe> probe = Probe(4);
  ASSERT_EQ(probe->GetVolumeCount(), 2);
  Frame();
  ASSERT_EQ(hall->GetLinked().size(), 2u);
  ASSERT_TRUE(hall->GetLinked()[1]->IsInitialized());
  EXPECT_EQ(hall->GetLinked()[1]->GetVolumes().size(), 2u) << "the shelf's collider lies in both";
  // Without a collider the lamp finds no volume, so it has to obey the hall directly. An empty
  // list must not be read as seen by nobody.
  EXPECT_TRUE(hall->GetLinked()[0]->GetVolumes().empty());
  for (int i = 0; i < 6; ++i) Frame(0.01);
  EXPECT_TRUE(hall->IsCulled());
  EXPECT_FALSE(on(lamp));
  EXPECT_TRUE(on(shelf->gameObject())) << "the porch still shows it";

  // Stands in for a ray hit, since the camera still faces away from the hall.
  hall->OnRaySeen();
  Frame(0.01);
  Frame(0.01);  // the sighting's count is spent: the volume's own state is what holds
  EXPECT_FALSE(hall->IsCulled());
  EXPECT_TRUE(on(lamp)) << "seen again: not kept off for want of volumes";
  EXPECT_TRUE(on(shelf->gameObject()));
}

// Drives the job runner directly with rays set by hand, without probe or camera. The volume at x =
// 10 * i has index i in the list, so the expected answers follow from the ray positions.
class RunnerTest : public CullingTest {
 protected:
  /// Volumes with boxes of size 2 at x = 0, 10, 20, ...
  Ref<VisibilityJobRunner> Runner(int volumes, int rays, int maxTargets = 16) {
    Ref<GameObject> go = GameObject::Create("runner");
    std::vector<Ref<CullingVolume>> list;
    for (int i = 0; i < volumes; ++i) {
      Ref<engine::BoxCollider> box = Box("volume" + std::to_string(i), {10.0f * i, 0, 0}, {2, 2, 2});
      list.push_back(box->gameObject()->AddComponent<CullingVolume>());
    }
    Ref<VisibilityJobRunner> r = go->AddComponent<VisibilityJobRunner>();
    r->Init(rays, list, maxTargets, 8);
    return r;
  }
  // Reads up to and including the first 0, which ends the list; what lies beyond it is not part of
  // the answer. Without a 0 the whole array comes back and the comparison fails.
  static std::vector<int> Seen(const VisibilityJobRunner& r) {
    std::vector<int> out;
    const auto& list = r.GetSeenVolumes();
    for (int i = 0; i < list.Length(); ++i) {
      out.push_back(list[i]);
      if (list[i] == 0) break;
    }
    return out;
  }
  /// A ray from (x, 0, -5) along +z of the given length.
  static engine::Ray Along(float x) { return engine::Ray({x, 0, -5}, {0, 0, 1}); }
};

TEST_F(RunnerTest, WithoutRaysNothingIsScheduledAndTheRunnerIsDone) {
  VisibilityProbe::CullingDisabled = false;
  Ref<VisibilityJobRunner> r = Runner(2, 0);
  r->Schedule();
  EXPECT_FALSE(r->IsScheduled());
  // With nothing to wait for, the runner has to report done, or a caller polling it would wait for
  // a batch that was not scheduled.
  EXPECT_TRUE(r->IsDone());
}

TEST_F(RunnerTest, TheSeenListNamesTheHitVolumesOneBasedAndEndsAtZero) {
  VisibilityProbe::CullingDisabled = false;
  engine::JobSystem::SetWorkerCount(2);
  Ref<VisibilityJobRunner> r = Runner(6, 3);
  r->SetRay(0, Along(10), 100);
  r->SetRay(1, Along(40), 100);
  r->SetRay(2, Along(50), 3.9f);  // enters volume 5 at 4: too short
  r->SetRay(7, Along(0), 100);    // outside the rays: ignored
  r->Schedule();
  r->CompleteAndApply();
  // Indices 1 and 4 were hit and appear as 2 and 5. They are shifted by one because 0 marks the
  // end of the list.
  EXPECT_EQ(Seen(*r), (std::vector<int>{2, 5, 0}));
  r->SetRay(0, Along(0), 100);
  // Passes no volume. Ray 2 keeps its short length from the first round, so only volume 0 can be
  // seen, and the earlier 2 and 5 must be gone from the list.
  r->SetRay(1, Along(-50), 100);
  r->Schedule();
  r->CompleteAndApply();
  EXPECT_EQ(Seen(*r), (std::vector<int>{1, 0}));
}

// Supplies a position and remembers the culled flag. The fields insideVolume and seenVolumes,
// where the runner leaves its answers, come from the interface.
struct Target : ICullingTarget {
  Vector3 position;
  bool culled = false;
  Vector3 GetCullingPosition() const override { return position; }
  void SetCulled(bool c) override { culled = c; }
  std::vector<Ref<engine::Renderer>> GetCullingRenderers() const override { return {}; }
};

TEST_F(RunnerTest, TargetsCountOnlyWhenWhollyInsideAndOnlyTheFirstSixteen) {
  VisibilityProbe::CullingDisabled = false;
  Ref<VisibilityJobRunner> r = Runner(1, 1);
  r->SetRay(0, Along(0), 100);
  // Sized once up front, because the list below stores addresses of the elements and growing the
  // vector would move them.
  std::vector<Target> targets(17);
  std::vector<ICullingTarget*> list;
  engine::NativeArray<Bounds> boxes(16, engine::Allocator::Persistent);
  for (int t = 0; t < 17; ++t) {
    targets[static_cast<size_t>(t)].position = {0, 0, 0};
    list.push_back(&targets[static_cast<size_t>(t)]);
    if (t < 16) boxes[t] = Bounds({0, 0, 0}, {0.4f, 0.4f, 0.4f});
  }
  // The volume's face is at x = 1, and the box reaches 0.81 + 0.4 / 2 = 1.01.
  boxes[1] = Bounds({0.81f, 0, 0}, {0.4f, 0.4f, 0.4f});  // pokes out by 0.01
  r->SetTargets(&list, boxes);
  EXPECT_EQ(r->GetTargetCount(), 16);
  r->Schedule();
  r->CompleteAndApply();
  // Each volume has one word. Bit 16 + t says that target t lies wholly inside, and bit t that the
  // volume was also hit, so target 0 sets bits 16 and 0.
  const uint32_t bits = static_cast<uint32_t>(r->GetContainment()[0]);
  EXPECT_TRUE(bits & (1u << 16));
  EXPECT_TRUE(bits & 1u) << "inside and the volume was hit";
  EXPECT_FALSE(bits & (1u << 17)) << "poking out";
  EXPECT_TRUE(targets[0].insideVolume);
  EXPECT_EQ(targets[0].seenVolumes, 1);
  EXPECT_FALSE(targets[1].insideVolume);
  EXPECT_FALSE(targets[16].insideVolume) << "the 17th is not considered";
  // A persistent native array is freed by hand. This comes after CompleteAndApply, when no job
  // reads the boxes any more.
  boxes.Dispose();
}

class CulledRendererTest : public CullingTest {
 protected:
  /// A cullable cube at z = 10 with a ray-culled renderer, started.
  Ref<RayCulledRenderer> Culled(Vector3 at = {0, 0, 10}) {
    Ref<engine::BoxCollider> box = Box("cube", at, {1, 1, 1}, kCullable);
    box->gameObject()->AddComponent<engine::MeshRenderer>();
    Ref<RayCulledRenderer> c = box->gameObject()->AddComponent<RayCulledRenderer>();
    Frame();
    return c;
  }
  static bool RendererOn(const RayCulledRenderer& c) { return c.GetComponent<engine::Renderer>()->enabled(); }
  /// Frames until the frame count is a multiple of four.
  void ToCheckFrame() {
    while (engine::Time::frameCount() % 4 != 0) Frame(0.01);
  }
};

TEST_F(CulledRendererTest, AnObjectNotSeenForLongerThanTheHoldTimeHidesOnACheckFrameAndGoesOffLater) {
  VisibilityProbe::CullingDisabled = false;
  Ref<VisibilityProbe> probe = Probe(1);
  // The hold is counted in frames, while the later delay before the renderer goes off is counted
  // in seconds.
  probe->holdFrames = 5;
  probe->rayLayerMask = 0;  // the probe's own rays see nothing here
  Ref<RayCulledRenderer> c = Culled();
  engine::RaycastHit hit;
  hit.point = {0, 0, 9.5f};
  c->OnRaySeen(hit);
  const int seen = engine::Time::frameCount();
  int hiddenAt = -1;
  // Small time steps keep the delay from running out unnoticed, and the limit of 20 turns an
  // object that never hides into a failure instead of an endless loop.
  for (int i = 0; i < 20 && hiddenAt < 0; ++i) {
    Frame(0.01);
    if (c->IsHidden()) hiddenAt = engine::Time::frameCount();
  }
  ASSERT_GT(hiddenAt, 0);
  EXPECT_EQ(hiddenAt % 4, 0);
  EXPECT_GT(hiddenAt - seen, 5);
  // The hold must be exceeded and the next check frame reached, which takes at most four more.
  // Seen at frame 10, the object is due from 16 on, and 16 is a check frame, so the difference is
  // 6.
  EXPECT_LE(hiddenAt - seen, 5 + 4);
  EXPECT_TRUE(RendererOn(*c)) << "still on during the delay";
  // Hiding has two stages: IsHidden turns true at once, and the renderer goes off only after the
  // delay, which this longer step outlasts.
  Frame(0.06);
  EXPECT_FALSE(RendererOn(*c));
  EXPECT_TRUE(c->IsHideApplied());
  c->Show(false);
  EXPECT_TRUE(RendererOn(*c));
  EXPECT_FALSE(c->IsHidden());
}

TEST_F(CulledRendererTest, ASightingDuringTheDelayCancelsTheHide) {
  VisibilityProbe::CullingDisabled = false;
  // The long hold keeps the regular check from hiding the cube by itself, so only the call to
  // BeginHide is at work.
  Probe(1)->holdFrames = 100;
  Ref<RayCulledRenderer> c = Culled();
  c->BeginHide();
  c->OnRaySeen(engine::RaycastHit{});
  // The same step switched the renderer off in the test before; here the sighting has to have
  // cancelled that.
  Frame(0.06);
  EXPECT_TRUE(RendererOn(*c));
  EXPECT_FALSE(c->IsHidden());
}

TEST_F(CulledRendererTest, BackChecksBehindTheCameraAndRaysThatFindNothing) {
  VisibilityProbe::CullingDisabled = false;
  Ref<VisibilityProbe> probe = Probe(1);
  // With no hold, an unseen object is due at the very next check frame.
  probe->holdFrames = 0;
  probe->backCheckEnabled = true;
  probe->rayLayerMask = 0;
  // Behind the camera: hidden without a ray.
  Ref<RayCulledRenderer> behind = Culled({0, 0, -10});
  behind->SetBackCheck(true, true);
  ToCheckFrame();
  // Leaves the check frame, without which the second call would return immediately and nothing new
  // would be checked.
  Frame(0.01);
  ToCheckFrame();
  EXPECT_TRUE(behind->IsHidden());

  // In front with nothing behind it: the ray finds nothing, the object stays and is checked again.
  Ref<RayCulledRenderer> front = Culled({5, 0, 10});
  front->SetBackCheck(true, true);
  engine::RaycastHit hit;
  hit.point = {5, 0, 10.6f};  // just past its far face: the ray starts there, pointing away
  front->OnRaySeen(hit);
  const int seen = front->GetLastSeenFrame();
  // Nine frames in a row contain at least two check frames, so the object survives more than one
  // check.
  for (int i = 0; i < 9; ++i) Frame(0.01);
  EXPECT_FALSE(front->IsHidden());
  // As the old frame number stays, the hold remains over and the next check frame casts again.
  // That is how the wall added below gets noticed.
  EXPECT_EQ(front->GetLastSeenFrame(), seen) << "not refreshed by a miss";

  // Something opaque behind it: hidden.
  Box("behind", {5, 0, 20}, {20, 20, 1}, kBlocking);
  Frame(0.01);
  ToCheckFrame();
  Frame(0.01);
  ToCheckFrame();
  EXPECT_TRUE(front->IsHidden());
}

TEST_F(CulledRendererTest, BackCheckSettingAndTheProbesSwitch) {
  VisibilityProbe::CullingDisabled = false;
  Ref<VisibilityProbe> probe = Probe(1);
  probe->holdFrames = 0;
  Ref<RayCulledRenderer> c = Culled();
  c->SetBackCheck(true, true);
  // The second argument decides how the first is applied: false combines it with the present
  // setting (true or false gives true), true replaces it.
  c->SetBackCheck(false, false);
  EXPECT_TRUE(c->GetBackCheck()) << "or-ed in";
  c->SetBackCheck(false, true);
  EXPECT_FALSE(c->GetBackCheck());
  c->SetBackCheck(true, true);
  probe->backCheckEnabled = false;  // the probe's switch off: hide at the next check frame
  ToCheckFrame();
  Frame(0.01);
  ToCheckFrame();
  EXPECT_TRUE(c->IsHidden());
  // Switched off while the object is hidden, so the frame below must bring it back and not merely
  // stop further hiding.
  VisibilityProbe::CullingDisabled = true;
  Frame(0.1);
  EXPECT_FALSE(c->IsHidden()) << "culling off shows everything";
}

TEST_F(CullingTest, TheSeeThroughCastPassesThroughPassThroughCollidersAndEnablesThemAgain) {
  Ref<engine::BoxCollider> glassA = Box("glass a", {0, 0, 2}, {4, 4, 0.2f}, kPass);
  Ref<engine::BoxCollider> glassB = Box("glass b", {0, 0, 4}, {4, 4, 0.2f}, kPass);
  Box("wall", {0, 0, 8}, {4, 4, 1}, kBlocking);
  engine::RaycastHit hit;
  float distance = 0;
  ASSERT_TRUE(SeeThroughRaycast::Cast(engine::Ray({0, 0, 0}, {0, 0, 1}), hit, distance, 50));
  EXPECT_EQ(hit.gameObject()->name(), "wall");
  // The front faces lie at z = 1.9, 3.9 and 7.5, so the legs are 1.9 + 2.0 + 3.6 = 7.5. The last
  // leg alone would give a distance that is too short.
  EXPECT_NEAR(distance, 7.5f, 1e-3f) << "summed along the ray";
  // Colliders passed on the way must be enabled again when the cast returns, or later physics
  // queries would miss them.
  EXPECT_TRUE(glassA->enabled());
  EXPECT_TRUE(glassB->enabled());

  // Placed in front of everything else, so the cast meets it first and reports no hit although the
  // wall is still behind it.
  Box("mesh", {0, 0, 1}, {4, 4, 0.2f}, kSeeThrough);
  EXPECT_FALSE(SeeThroughRaycast::Cast(engine::Ray({0, 0, 0}, {0, 0, 1}), hit, distance, 50))
      << "the see-through layer ends the cast";
  EXPECT_FALSE(SeeThroughRaycast::Cast(engine::Ray({0, 0, 0}, {0, 0, -1}), hit, distance, 50));
  // A miss reports the full length, so the 7.5 left in the variable by the first cast must not
  // survive.
  EXPECT_EQ(distance, 50.0f);
}

}  // namespace
}  // namespace kestrel::render
