// Line and trail renderers and the legacy clip player, also from a prefab file.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Animation.h"
#include "engine/RenderComponents.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/SerializedAsset.h"
#include "engine/SkinnedMesh.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::engine::testing {
namespace {

class LineTrailAnimation : public EngineTest {
 protected:
  // The prefab tests name component types as strings, so the types are registered before any
  // prefab is built.
  LineTrailAnimation() { RegisterRenderComponents(); }
};

TEST_F(LineTrailAnimation, ALinesPositionsOutsideItsCountAreRefusedAndATrailClears) {
  auto line = GameObject::Create("Line")->AddComponent<LineRenderer>();
  line->SetPositionCount(2);
  line->SetPosition(1, {1, 2, 3});
  kestrel::testing::LogCapture log;
  // With a count of 2 the valid indices are 0 and 1, so 2 is the first one refused. It logs an
  // error and does not grow the line.
  line->SetPosition(2, {9, 9, 9});
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(line->GetPosition(1), (Vector3{1, 2, 3}));
  // Reading outside the count gives the zero vector instead of failing.
  EXPECT_EQ(line->GetPosition(5), Vector3{});
  // A negative count is taken as 0.
  line->SetPositionCount(-3);
  EXPECT_EQ(line->positionCount(), 0);

  auto trail = GameObject::Create("Trail")->AddComponent<TrailRenderer>();
  trail->AddPosition({0, 0, 0});
  trail->emitting = false;
  // While emitting is off, an added position is dropped, so the count stays at 1.
  trail->AddPosition({1, 0, 0});
  EXPECT_EQ(trail->positionCount(), 1);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(LineTrailAnimation, ClipsPlayByNameCrossFadeAtOnceAndAClipThatDoesNotLoopEnds) {
  auto anim = GameObject::Create("Anim")->AddComponent<Animation>();
  anim->AddClip(AnimationClip::Create("Blink", 0.5f, false), "Blink");
  anim->AddClip(AnimationClip::Create("Glow", 1, true), "Glow");
  // An unknown name returns false and leaves the component idle.
  EXPECT_FALSE(anim->Play("None"));
  EXPECT_FALSE(anim->isPlaying());
  anim->CrossFade("Blink", 0);
  EXPECT_TRUE(anim->IsPlaying("Blink"));
  // Three frames make 0.75 s, past the end of the 0.5 s clip.
  Frame(0.25);
  Frame(0.25);
  Frame(0.25);
  EXPECT_FALSE(anim->isPlaying()) << "half a second has passed";
  anim->CrossFade("Glow", 0);
  // Eight frames make 2 s, twice the length of the 1 s clip, so it must have wrapped round to be
  // playing still.
  for (int i = 0; i < 8; ++i) Frame(0.25);
  EXPECT_TRUE(anim->IsPlaying("Glow"));
}

TEST_F(LineTrailAnimation, APrefabCarriesTheThreeComponentsWithTheirFields) {
  auto asset = SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Fx", "components": [
      {"type": "LineRenderer", "fields": {"useWorldSpace": false, "startWidth": 0.5}},
      {"type": "TrailRenderer", "fields": {"time": 0.25, "emitting": false}},
      {"type": "Animation", "fields": {"playAutomatically": false}}]}})",
                                      "fx.prefab");
  ASSERT_NE(asset, nullptr);
  // The capture starts after parsing, so the errors counted are those of building the objects.
  kestrel::testing::LogCapture log;
  auto roots = asset->Instantiate();
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  EXPECT_FALSE(roots[0]->GetComponent<LineRenderer>()->useWorldSpace);
  // 0.5 and 0.25 are exact in binary, so plain equality holds after the trip through JSON.
  EXPECT_EQ(roots[0]->GetComponent<LineRenderer>()->startWidth, 0.5f);
  EXPECT_EQ(roots[0]->GetComponent<TrailRenderer>()->time, 0.25f);
  EXPECT_FALSE(roots[0]->GetComponent<TrailRenderer>()->emitting);
  EXPECT_FALSE(roots[0]->GetComponent<Animation>()->playAutomatically);
}

TEST_F(LineTrailAnimation, ARenderersMaterialListGivesOneSlotPerEntryAndLeavesMissingOnesEmpty) {
  kestrel::testing::TempDir dir;
  dir.Write("mats/red.mat", R"({"shader": "Standard", "colors": {"_Color": [1, 0, 0, 1]}})");
  // The resource root is shared static state, so it is kept here and put back at the end.
  const std::filesystem::path savedRoot = Resources::Root();
  Resources::SetRoot(dir.path());
  auto asset = SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Body", "components": [
      {"type": "SkinnedMeshRenderer", "fields": {"materials": ["mats/red", "", "mats/none"]}}]}})",
                                      "body.prefab");
  ASSERT_NE(asset, nullptr);
  kestrel::testing::LogCapture log;
  auto roots = asset->Instantiate();
  ASSERT_EQ(roots.size(), 1u);
  const auto& slots = roots[0]->GetComponent<SkinnedMeshRenderer>()->sharedMaterials();
  ASSERT_EQ(slots.size(), 3u);
  // A second Load of the same path must give the very object that the slot holds, not an equal
  // copy.
  EXPECT_EQ(slots[0], Resources::Load<Material>("mats/red"));
  EXPECT_TRUE(slots[0]);
  EXPECT_FALSE(slots[1]);
  EXPECT_FALSE(slots[2]);
  // Only the path with no file is an error; the empty entry is a deliberate gap and stays silent.
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
  EXPECT_TRUE(log.Contains("mats/none"));
  // Loaded assets are dropped before the root goes back, so that nothing from the temporary folder
  // remains loaded for later tests.
  Resources::UnloadAll();
  Resources::SetRoot(savedRoot);
}

}  // namespace
}  // namespace kestrel::engine::testing
