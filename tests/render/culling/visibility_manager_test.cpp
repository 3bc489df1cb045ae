// The battle's visibility manager: members and their spheres, events by index,
// the camera, the rebuild set, and the mesh-job pump with its buffer pool.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "render/culling/VisibilityManager.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"

namespace kestrel::render {
namespace {

using engine::BoundingSphere;
using engine::GameObject;
using engine::Ref;

// The manager is handed raw pointers to these and returns the same pointers from MemberAt, so a
// Member has to stay at one address while it is registered. An index of -1 means the manager has
// not assigned one yet, and events keeps each callback in order of arrival.
struct Member : ICullable {
  BoundingSphere sphere;
  bool moved = false;
  int index = -1;
  std::vector<engine::CullingGroupEvent> events;
  bool HasMoved() const override { return moved; }
  void SetMoved(bool m) override { moved = m; }
  BoundingSphere GetBoundingSphere() const override { return sphere; }
  int GetCullIndex() const override { return index; }
  void SetCullIndex(int i) override { index = i; }
  void OnVisibilityEvent(const engine::CullingGroupEvent& e) override { events.push_back(e); }
};

// The pre-increment makes the result true from the first run on, so a test reads count and never
// sees a failed rebuild.
struct Rebuilt : IRebuildable {
  int count = 0;
  bool Rebuild() override { return ++count > 0; }
};

// Stands in for a wall renderer whose current job and version the test sets by hand, which lets it
// make a tracked block stale at will.
class FakeWallRenderer final : public ProceduralWallRenderer {
 public:
  engine::JobHandle current;
  int version = 0;
  std::vector<int> applied;
  bool IsUsable() const override { return true; }
  engine::JobHandle GetCurrentJob() const override { return current; }
  void ApplyJobData(WallJobData& d) override {
    // Only a block with the renderer's version leaves a trace: with version at 2, a block of
    // version 1 adds nothing to applied.
    if (d.version == version) applied.push_back(d.version);
  }
  void ReleaseJobData(WallJobData& d) override { VisibilityManager::ReleaseBuffers(d); }
  bool KeepsCombinedMeshShown() const override { return false; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<FakeWallRenderer>(); }
};

class VisibilityManagerTest : public ::testing::Test, public kestrel::testing::FrameDriver {
 protected:
  // The camera keeps its default pose, and the tests rely on it looking along +z: a sphere at z 10
  // is seen, one at z -10 is not. It is not given to the manager here, so a test that expects
  // events must call SetTargetCamera itself.
  VisibilityManagerTest() {
    NewPlayer();
    camera = GameObject::Create("eye")->AddComponent<engine::Camera>();
    camera->SetAspect(1);
    manager = GameObject::Create("visibility")->AddComponent<VisibilityManager>();
  }
  // The worker count is global to the job system, and one test raises it, so it is put back for
  // whatever runs next.
  ~VisibilityManagerTest() override { engine::JobSystem::SetWorkerCount(0); }

  // Takes one buffer from the pool, or a new one when the pool is empty, and the block holds it
  // until it is released.
  std::shared_ptr<WallJobData> Block(FakeWallRenderer& r, int version) {
    auto d = std::make_shared<WallJobData>();
    d->renderer = &r;
    d->rendererObject = Ref<engine::Object>(&r);
    d->version = version;
    d->buffers.push_back(manager->RentBuffer());
    return d;
  }

  Ref<engine::Camera> camera;
  Ref<VisibilityManager> manager;
};

TEST_F(VisibilityManagerTest, StartsWithOnePooledBufferAndRentsEmptyOnesOf512) {
  ASSERT_EQ(VisibilityManager::GetInstance(), manager.get());
  EXPECT_EQ(manager->Capacity(), 256);
  EXPECT_EQ(manager->PooledBuffers(), 1u);
  WallJobBuffer b = manager->RentBuffer();
  EXPECT_EQ(manager->PooledBuffers(), 0u);
  EXPECT_EQ(b.Capacity(), 512);
  // Gives the buffer a length of 1 before it goes back. It is then the only one in the pool, so
  // the next rental must get it, and the rental after that finds the pool empty.
  b.Add(123);
  manager->ReturnBuffer(b);
  WallJobBuffer again = manager->RentBuffer();
  EXPECT_EQ(again.Length(), 0) << "emptied when rented";
  EXPECT_EQ(manager->RentBuffer().Capacity(), 512) << "an empty pool makes a new one";
}

TEST_F(VisibilityManagerTest, The257thMemberGrowsTheArraysAndKeepsEveryIndexAndSphere) {
  // Sized once and never resized afterwards, because the manager keeps the address of each
  // element.
  std::vector<Member> members(257);
  for (int i = 0; i < 257; ++i) {
    // Each member has its own z, from 10 to 266, so a sphere that landed in the wrong slot during
    // growth would show.
    members[static_cast<size_t>(i)].sphere = {{0, 0, 10.0f + i}, 1};
    manager->AddCullable(&members[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(manager->Capacity(), 512);
  EXPECT_EQ(manager->Count(), 257);
  EXPECT_EQ(manager->Group()->GetBoundingSphereCount(), 257);
  for (int i = 0; i < 257; ++i) {
    ASSERT_EQ(members[static_cast<size_t>(i)].index, i);
    ASSERT_EQ(manager->MemberAt(i), &members[static_cast<size_t>(i)]);
    ASSERT_EQ(manager->SphereAt(i).position.z, 10.0f + i);
  }
  manager->SetTargetCamera(camera);
  Frame();
  // Index 256 is the first slot that the starting capacity of 256 did not have.
  EXPECT_EQ(members[256].events.size(), 1u) << "the group reads the grown array";
}

TEST_F(VisibilityManagerTest, RemovingSwapsTheLastMemberIntoTheGapAndASecondRemovalIsLogged) {
  Member a, b, c;
  a.sphere = {{0, 0, 10}, 1};
  b.sphere = {{0, 0, 11}, 1};
  c.sphere = {{0, 0, 12}, 3};
  for (Member* m : {&a, &b, &c}) manager->AddCullable(m);
  // The indices were a 0, b 1, c 2. Taking out 0 moves c from 2 to 0 with its sphere, told by the
  // radius of 3, and b stays at 1.
  manager->RemoveCullable(&a);
  EXPECT_EQ(manager->Count(), 2);
  EXPECT_EQ(c.index, 0);
  EXPECT_EQ(manager->MemberAt(0), &c);
  EXPECT_EQ(manager->SphereAt(0).radius, 3);
  EXPECT_EQ(a.index, 0) << "the removed member keeps its old index";

  kestrel::testing::LogCapture log;
  // The stale index 0 now names c's slot, so the index alone cannot show that a is gone.
  manager->RemoveCullable(&a);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(manager->MemberAt(0), &c) << "the member now at 0 stays";
  manager->RemoveCullable(&b);  // the last member moves onto itself
  EXPECT_EQ(manager->Count(), 1);
  EXPECT_EQ(manager->MemberAt(1), nullptr);
}

TEST_F(VisibilityManagerTest, EventsReachTheirMembersAndFollowTheOldCameraAfterClearing) {
  Member ahead, behind;
  ahead.sphere = {{0, 0, 10}, 1};
  behind.sphere = {{0, 0, -10}, 1};
  EXPECT_FALSE(manager->AddCullable(&ahead));
  manager->AddCullable(&behind);
  manager->SetTargetCamera(camera);
  Frame();
  ASSERT_EQ(ahead.events.size(), 1u);
  EXPECT_TRUE(ahead.events[0].isVisible);
  // Events report changes and a member starts as unseen, so one that is out of view from the start
  // hears nothing.
  EXPECT_TRUE(behind.events.empty());
  Member late;
  late.sphere = {{0, 0, 20}, 1};
  manager->AddCullable(&late);
  manager->RemoveCullable(&late);  // an event for an index past the count is dropped
  Frame();
  EXPECT_TRUE(late.events.empty());

  manager->ClearTargetCamera();
  EXPECT_EQ(manager->GetTargetCamera(), nullptr);
  ahead.sphere.position = {0, 0, -10};
  // The flag is needed as well as the new position, since a sphere is read again only for a member
  // that says it moved.
  ahead.moved = true;
  Frame();
  ASSERT_EQ(ahead.events.size(), 2u) << "the group still evaluates against the camera it had";
  EXPECT_TRUE(ahead.events[1].hasBecomeInvisible());
}

TEST_F(VisibilityManagerTest, OnlyMovedMembersRefreshTheirSpheres) {
  Member still, moving;
  still.sphere = {{0, 0, 10}, 1};
  moving.sphere = {{0, 0, 10}, 1};
  manager->AddCullable(&still);
  manager->AddCullable(&moving);
  // Both spheres change after AddCullable has copied them with radius 1, and only the flagged copy
  // may follow.
  still.sphere.radius = 5;
  moving.sphere.radius = 5;
  moving.moved = true;
  Frame();
  EXPECT_EQ(manager->SphereAt(0).radius, 1);
  EXPECT_EQ(manager->SphereAt(1).radius, 5);
  EXPECT_FALSE(moving.moved) << "the flag is cleared";
}

TEST_F(VisibilityManagerTest, ARebuildRunsOncePerFrameAndACancelledOneNot) {
  Rebuilt wall, gone;
  manager->MarkForRebuild(&wall);
  manager->MarkForRebuild(&wall);
  manager->MarkForRebuild(&gone);
  manager->CancelRebuild(&gone);
  Frame();
  EXPECT_EQ(wall.count, 1);
  EXPECT_EQ(gone.count, 0);
  Frame();
  EXPECT_EQ(wall.count, 1) << "the set is emptied";
}

TEST_F(VisibilityManagerTest, FinishedJobsApplyOnlyTheirRenderersCurrentOneAndReturnTheirBuffers) {
  Ref<FakeWallRenderer> r = GameObject::Create("wall")->AddComponent<FakeWallRenderer>();
  auto old = Block(*r, 1);
  engine::JobHandle oldJob = engine::JobSystem::Schedule([buf = old->buffers[0]]() mutable { buf.Add(1); });
  manager->TrackJob(oldJob, old);
  // From here the first block is stale twice over: its version is behind and its job is not the
  // renderer's current one.
  r->version = 2;
  auto now = Block(*r, 2);
  r->current = engine::JobSystem::Schedule([] {});
  manager->TrackJob(r->current, now);
  // The pool started with one buffer. The first block took it and the second got a new one, so
  // pooled is 0 here and 2 after the frame.
  const size_t pooled = manager->PooledBuffers();
  Frame();
  EXPECT_EQ(r->applied, std::vector<int>{2}) << "the older job completed unapplied";
  EXPECT_EQ(manager->PendingJobs(), 0u);
  EXPECT_EQ(manager->PooledBuffers(), pooled + 2);
  EXPECT_TRUE(old->buffers.empty());

  auto orphan = Block(*r, 2);
  r->current = engine::JobSystem::Schedule([] {});
  manager->TrackJob(r->current, orphan);
  // The renderer goes after its job was tracked but before a frame handled it. The orphan block
  // took one buffer, so the pool stands at 1 until the frame brings it back to 2.
  engine::Object::DestroyImmediate(r->gameObject().get());
  Frame();
  EXPECT_EQ(manager->PendingJobs(), 0u) << "a gone renderer gets nothing; its buffers come back";
  EXPECT_EQ(manager->PooledBuffers(), pooled + 2);
}

TEST_F(VisibilityManagerTest, AnUnfinishedJobWaitsAndReleaseCompletesItBeforeDisposingItsBuffers) {
  // The job below spins until this thread sets go, so it needs a worker; run on the test's own
  // thread it would never end.
  engine::JobSystem::SetWorkerCount(1);
  Ref<FakeWallRenderer> r = GameObject::Create("wall")->AddComponent<FakeWallRenderer>();
  auto block = Block(*r, 0);
  // A second handle to the block's buffer, kept so the test can ask after the teardown whether it
  // was disposed.
  WallJobBuffer buffer = block->buffers[0];
  std::atomic<bool> go{false};
  r->current = engine::JobSystem::Schedule([buffer, &go]() mutable {
    while (!go.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    // 600 entries exceed the 512 a rented buffer starts with, so the buffer has to grow while the
    // job runs.
    for (int i = 0; i < 600; ++i) buffer.Add(i);
  });
  manager->TrackJob(r->current, block);
  Frame();
  EXPECT_EQ(manager->PendingJobs(), 1u) << "a running job is skipped";
  // Must come before the destroy, which waits for the job. The job also refers to this local
  // variable, so it has to be finished before the test returns.
  go = true;
  engine::Object::DestroyImmediate(manager->gameObject().get());
  EXPECT_EQ(VisibilityManager::GetInstance(), nullptr);
  EXPECT_TRUE(r->current.IsCompleted());
  EXPECT_FALSE(buffer.IsCreated()) << "with no manager left the buffers are disposed, after the job";
  // The versions match at 0, yet a job completed by the teardown is released without being
  // applied.
  EXPECT_TRUE(r->applied.empty());
}

}  // namespace
}  // namespace kestrel::render
