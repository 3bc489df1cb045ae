// The visibility service: slots handed out, freed and reused, parked spheres,
// the switch, the group's reports reaching entries at once, the half-second
// poll of the visible flags, and the limits of the fixed arrays.
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "util/VisibilityCullingManager.h"

namespace kestrel::util::testing {
namespace {

using engine::Ref;
using Manager = VisibilityCullingManager;
using Entry = VisibilityCullingEntry;

class VisibilityCullingTest : public engine::testing::EngineTest {
 protected:
  VisibilityCullingTest() {
    root = engine::GameObject::Create("Root");
    manager = root->AddComponent<Manager>();
    Frame();  // its start allocates the arrays
    cameraObject = engine::GameObject::Create("Camera");
    camera = cameraObject->AddComponent<engine::Camera>();  // at the origin, looking along +z
  }
  ~VisibilityCullingTest() override {
    // The entries go first, while the manager that holds their slots still exists.
    for (auto& o : objects) engine::Object::DestroyImmediate(o.get());
    engine::Object::DestroyImmediate(root.get());
    engine::Object::DestroyImmediate(cameraObject.get());
  }
  Ref<Entry> Add(engine::Vector3 at) {
    Ref<engine::GameObject> go = engine::GameObject::Create("Entry");
    // Placed before the component is added, so the entry starts out at its final position.
    go->transform()->SetPosition(at);
    objects.push_back(go);
    return go->AddComponent<Entry>();
  }
  // The distances split the view into bands: z 5 is in band 0, below 10, and z 20 in band 1,
  // between 10 and 50.
  void MakeGroup() { manager->SetupGroup(camera, {10.0f, 50.0f}); }

  Ref<engine::GameObject> root, cameraObject;
  Ref<Manager> manager;
  Ref<engine::Camera> camera;
  std::vector<Ref<engine::GameObject>> objects;
};

TEST_F(VisibilityCullingTest, SlotsAreReusedOnlyAfterSetupAndARemovedSphereIsParked) {
  for (int i = 0; i < 4; ++i) Add({0, 0, 5});
  objects[3]->GetComponent<Entry>()->SetEnabled(false);
  // Slots 0 to 3 are taken and 3 is free again, yet the new entry gets 4.
  EXPECT_EQ(Add({0, 0, 5})->GetIndex(), 4) << "before setup a fresh slot";
  MakeGroup();
  Ref<Entry> third = objects[3]->GetComponent<Entry>();
  third->SetEnabled(true);
  EXPECT_EQ(third->GetIndex(), 3) << "after setup the freed slot first";
  Frame();
  EXPECT_FLOAT_EQ(manager->GetSphere(3).position.z, 5.0f);
  third->SetEnabled(false);
  EXPECT_FALSE(third->IsRegistered());
  EXPECT_EQ(third->GetIndex(), -1);
  EXPECT_FLOAT_EQ(manager->GetSphere(3).position.x, Manager::kParked);
  EXPECT_FLOAT_EQ(manager->GetSphere(3).radius, 1.0f) << "parking keeps the radius";
  Frame();
  manager->PollOnce();
  // Slots 0, 1, 2 and 4 are in front of the camera; slot 3 is still counted although no entry uses
  // it.
  EXPECT_EQ(manager->GetVisibleCount(), 4);
  EXPECT_EQ(manager->GetHiddenCount(), 1) << "the parked slot";
}

TEST_F(VisibilityCullingTest, AFullTableLeavesTheEntryOutAndSixHundredFreedSlotsAllComeBack) {
  MakeGroup();
  for (int i = 0; i < Manager::kCapacity; ++i) ASSERT_EQ(manager->AllocateIndex(), i);
  // Every slot is taken, so the entry stays unregistered with index -1 and the add itself does not
  // fail.
  Ref<Entry> late = Add({});
  EXPECT_FALSE(late->IsRegistered());
  EXPECT_EQ(late->GetIndex(), -1);
  for (int i = 0; i < 600; ++i) manager->Remove(i);
  EXPECT_EQ(manager->GetFreeCount(), 600) << "none lost past the first 512";
  std::vector<int> reused;
  for (int i = 0; i < 600; ++i) reused.push_back(manager->AllocateIndex());
  // Sorted because the order in which freed slots return is not fixed; what matters is that 0 to
  // 599 each come back once.
  std::sort(reused.begin(), reused.end());
  for (int i = 0; i < 600; ++i) EXPECT_EQ(reused[static_cast<size_t>(i)], i);
  EXPECT_EQ(manager->AllocateIndex(), -1);

  manager->SetCullingEnabled(false);
  EXPECT_EQ(manager->AllocateIndex(), -1);
  // Off, Remove ignores the call, so slot 0 does not join the free list.
  manager->Remove(0);
  EXPECT_EQ(manager->GetFreeCount(), 0) << "off: nothing happens";
}

TEST_F(VisibilityCullingTest, WithTheSwitchOffNothingRegisters) {
  manager->SetCullingEnabled(false);
  Ref<Entry> e = Add({0, 0, 5});
  EXPECT_FALSE(e->IsRegistered());
  EXPECT_EQ(manager->GetUsedCount(), 0);
}

TEST_F(VisibilityCullingTest, ReportsReachTheEntryAtOnceWhileThePollKeepsAHiddenFlagOneMorePass) {
  Ref<Entry> e = Add({0, 0, 5});
  MakeGroup();
  std::vector<std::tuple<int, bool, bool>> reports;
  // The listener writes into a vector local to this test, so it has to be removed before the test
  // ends.
  e->VisibilityChanged.AddListener([&](int band, bool visible, bool changed) { reports.emplace_back(band, visible, changed); });
  Frame();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::make_tuple(0, true, false)) << "seen, as it was taken to be from the start";
  e->SetPosition(0, 0, 20);
  Frame();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1], std::make_tuple(1, true, false)) << "a band change alone";

  manager->PollOnce();  // the entry visible
  // At distance 20 the band remains 1, so only the visibility differs from the report before.
  e->SetPosition(0, 0, -20);  // behind the camera
  Frame();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[2], std::make_tuple(1, false, true)) << "the report flips the flag at once";
  // Sets the flag back by hand so that the two polls can be told apart: the first finds the sphere
  // hidden but leaves the flag, the second clears it.
  e->ApplyCullingEvent(1, true);  // as if visible again before the poll
  manager->PollOnce();
  EXPECT_TRUE(e->IsVisible()) << "a poll lists it hidden but clears the flag only on the next pass";
  manager->PollOnce();
  EXPECT_FALSE(e->IsVisible());
  e->VisibilityChanged.RemoveAllListeners();  // its destroy at teardown reports once more
}

TEST_F(VisibilityCullingTest, ThePollingRoutineRunsOnlyWhileCullingIsEnabled) {
  Add({0, 0, 5});
  Add({0, 0, -5});
  MakeGroup();
  Frame();
  // Called on the class, without the manager at hand; the next frame already makes the first pass.
  Manager::EnableCulling(true);
  Frame();
  EXPECT_EQ(manager->GetVisibleCount(), 1);
  EXPECT_EQ(manager->GetHiddenCount(), 1);
  // Longer than the half second between passes, so the second one is due.
  Frame(0.6);
  EXPECT_FALSE(objects[1]->GetComponent<Entry>()->IsVisible()) << "the second pass clears the hidden one";
  Manager::EnableCulling(false);
  EXPECT_FALSE(manager->CullingEnabled());
}

TEST_F(VisibilityCullingTest, ALaterBattlesCameraBecomesTheGroupsTarget) {
  Ref<Entry> e = Add({0, 0, 5});
  manager->SetCamera(camera);
  MakeGroup();
  Frame();
  EXPECT_TRUE(manager->GetGroup()->IsVisible(e->GetIndex()));
  // The next battle's camera looks the other way: the group made for the first one follows it.
  Ref<engine::GameObject> nextObject = engine::GameObject::Create("NextCamera");
  objects.push_back(nextObject);
  // Turned by 180 degrees it looks along -z, which puts the entry at z 5 behind it.
  nextObject->transform()->SetRotation(engine::Quaternion::Euler(0, 180, 0));
  Ref<engine::Camera> next = nextObject->AddComponent<engine::Camera>();
  manager->SetCamera(next);
  // The group is not rebuilt, so the new target can only have come from SetCamera.
  MakeGroup();  // already made: kept
  Frame();
  EXPECT_EQ(manager->GetGroup()->targetCamera(), next.get());
  EXPECT_FALSE(manager->GetGroup()->IsVisible(e->GetIndex()));
  manager->Clear();
  EXPECT_FALSE(manager->GetCamera());
}

TEST_F(VisibilityCullingTest, AVisibleEntryIsPinnedToItsCentreAndADestroyedOneRestoresItsListeners) {
  Ref<Entry> e = Add({1, 2, 30});
  MakeGroup();
  Frame();
  e->transform()->SetPosition({100, 0, 0});
  Frame();
  EXPECT_FLOAT_EQ(e->transform()->position().x, 1.0f) << "moved back while visible";

  int restores = 0;
  e->VisibilityChanged.AddListener([&](int band, bool visible, bool changed) {
    // Adds 1 only for a report of band 0, visible and changed. The entry is about 30 away, in band
    // 1, so such a report can only be the one sent when it is destroyed.
    restores += band == 0 && visible && changed;
  });
  // Read now, because the entry is gone when the late event for its slot is sent.
  const int index = e->GetIndex();
  engine::Object::DestroyImmediate(e->gameObject().get());
  EXPECT_EQ(restores, 1);
  manager->OnGroupStateChanged({index, true, false, 0, 0});  // dropped: nothing there
}

TEST_F(VisibilityCullingTest, APollAfterTheTableGrewCoversTheNewSlots) {
  MakeGroup();
  Add({0, 0, 5});
  // This poll runs with one slot in use; the ten added next must still be covered by the following
  // one.
  manager->PollOnce();
  for (int i = 0; i < 10; ++i) Add({0, 0, -5});
  Frame();
  manager->PollOnce();
  EXPECT_EQ(manager->GetVisibleCount(), 1);
  EXPECT_EQ(manager->GetHiddenCount(), 10);
  // The pass before only listed the ten as hidden; this one clears their flags.
  manager->PollOnce();
  for (size_t i = 1; i < objects.size(); ++i) EXPECT_FALSE(objects[i]->GetComponent<Entry>()->IsVisible());
}

}  // namespace
}  // namespace kestrel::util::testing
