// The small scene components (frame flash, quality gate, surface types) and
// the scene groups, on the engine's frame loop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "render/quality/QualityManager.h"
#include "render/scene/SceneComponents.h"
#include "render/scene/SceneGroups.h"
#include "support/LogCapture.h"

namespace kestrel::render {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// Runs small scene components through enable, frame and destroy steps and checks the state they
// leave on their objects. Where a field must be in place for the first enable, the object is
// created inactive, configured and then activated. The frame loop moves only through Frame(), so a
// check made before it sees the enable alone. The quality option and the group registry are shared
// state, so the tests put the one back and empty the other.
class SceneComponentsTest : public engine::testing::EngineTest {};

TEST_F(SceneComponentsTest, AFlashShowsItsObjectForItsFramesAfterEachEnable) {
  for (int frames : {0, 1}) {
    Ref<GameObject> go = GameObject::Create("flash");
    go->SetActive(false);
    Ref<FrameFlash> flash = go->AddComponent<FrameFlash>();
    flash->visibleFrames = frames;
    go->transform()->SetLocalScale({0, 0, 0});
    std::vector<bool> shown;
    go->SetActive(true);
    for (int i = 0; i < 3; ++i) {
      // The sample is taken before Frame(), so sample 0 is the state right after the enable. With
      // visibleFrames = 1 the samples are true, true, false: the enabling frame plus one more. The
      // zero start scale means (1, 1, 1) can only come from the component.
      shown.push_back(go->transform()->localScale() == Vector3(1, 1, 1));
      Frame();
    }
    EXPECT_EQ(shown, (frames == 0 ? std::vector<bool>{true, false, false} : std::vector<bool>{true, true, false}))
        << frames << " visible frames";

    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(go->transform()->localScale(), Vector3(1, 1, 1)) << "a new enable shows it again";
    EXPECT_EQ(flash->GetEnableFrame(), engine::Time::frameCount());
    engine::Object::DestroyImmediate(go.get());
  }
}

TEST_F(SceneComponentsTest, AQualityGateSwitchesItsObjectOffOnlyBelowItsMinimum) {
  QualityManager& quality = QualityManager::GetInstance();
  const int previous = quality.GetQualityOption();
  quality.SetQualityOption(1);
  struct Case {
    int minimum;
    bool active;
  };
  // With the option at 1, minimums 0 and 1 leave the object on and 2 switches it off, so equality
  // passes the gate.
  for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
    Ref<GameObject> go = GameObject::Create("gated");
    go->AddComponent<QualityGate>()->minimumQuality = c.minimum;
    Frame();
    EXPECT_EQ(go->activeSelf(), c.active) << "minimum " << c.minimum;
    engine::Object::DestroyImmediate(go.get());
  }
  quality.SetQualityOption(previous);
}

TEST_F(SceneComponentsTest, SurfaceTablesUnpackTheirValuesAndSkipMissingOrRepeatedKeys) {
  Ref<GameObject> a = GameObject::Create("a"), b = GameObject::Create("b"), c = GameObject::Create("c");
  Ref<GameObject> go = GameObject::Create("surfaces");
  go->SetActive(false);
  Ref<SurfaceTypeTable> table = go->AddComponent<SurfaceTypeTable>();
  // Keys pair with values by index. Index 1 has no key and index 3 repeats a, so its 9 is dropped
  // and a keeps the value from index 0. The first value is 33 * 65536 + 3, which unpacks to type
  // 33 with both flags set.
  table->keys = {a, nullptr, b, a, c};
  table->packedValues = {2162691, 5, SurfaceTypeTable::Pack(7, false, true), 9};  // one short: c is left out
  kestrel::testing::LogCapture log;
  go->SetActive(true);  // loaded
  EXPECT_EQ(log.Count(engine::LogType::Error, "SurfaceTypeTable"), 2u) << log.Dump();
  EXPECT_EQ(table->Count(), 2u);

  SurfaceInfo s;
  EXPECT_TRUE(table->TryGetSurface(a.get(), s));
  EXPECT_EQ(s.type, 33);
  EXPECT_TRUE(s.flagA);
  EXPECT_TRUE(s.flagB);
  EXPECT_TRUE(table->TryGetSurface(b.get(), s));
  EXPECT_EQ(s.type, 7);
  EXPECT_FALSE(s.flagA);
  EXPECT_TRUE(s.flagB);
  // Different values are put in first to show that a failed lookup overwrites the output with type
  // 33 and cleared flags instead of leaving it alone.
  s = {1, true, true};
  EXPECT_FALSE(table->TryGetSurface(c.get(), s)) << "beyond the shorter list";
  EXPECT_EQ(s.type, 33);
  EXPECT_FALSE(s.flagA);
  EXPECT_FALSE(s.flagB);

  // Writing back replaces the five keys and four values with the two loaded pairs in order, so
  // skipped entries are lost from the lists.
  table->WriteLists();
  EXPECT_EQ(table->keys.size(), 2u);
  EXPECT_EQ(table->packedValues, (std::vector<int32_t>{2162691, SurfaceTypeTable::Pack(7, false, true)}));

  Ref<SurfaceTypeSource> plain = go->AddComponent<SurfaceTypeSource>();
  plain->surfaceType = 4;
  EXPECT_TRUE(plain->TryGetSurface(nullptr, s));
  EXPECT_EQ(s.type, 4);
  EXPECT_TRUE(s.flagA);
  for (auto* o : {a.get(), b.get(), c.get(), go.get()}) engine::Object::DestroyImmediate(o);
}

TEST_F(SceneComponentsTest, GroupsWalkTheirLiveMembersInOrderUntilTheLastRelease) {
  auto member = [](const char* name, int group) {
    Ref<GameObject> go = GameObject::Create(name);
    go->SetActive(false);
    go->AddComponent<SceneGroupMember>()->groupId = group;
    go->SetActive(true);
    return go;
  };
  Ref<GameObject> first = member("first", 3), second = member("second", 3), other = member("other", 4);
  auto walk = [](int group) {
    std::vector<std::string> names;
    SceneGroupRegistry::ForEach(group, [&](SceneGroupMember& m) { names.push_back(m.gameObject()->name()); });
    return names;
  };
  EXPECT_EQ(walk(3), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(walk(4), std::vector<std::string>{"other"});
  EXPECT_TRUE(walk(7).empty());

  engine::Object::DestroyImmediate(first.get());
  EXPECT_EQ(walk(3), std::vector<std::string>{"second"}) << "a destroyed member is skipped";
  ASSERT_NE(SceneGroupRegistry::Find(3), nullptr);
  EXPECT_EQ(SceneGroupRegistry::Find(3)->size(), 2u) << "it stays listed while the registry lives";

  // Three members make three releases across two groups: the registry outlives the first two and
  // goes with the third.
  engine::Object::DestroyImmediate(second.get());
  engine::Object::DestroyImmediate(other.get());
  EXPECT_FALSE(SceneGroupRegistry::Exists()) << "dropped with the last release";
  EXPECT_EQ(SceneGroupRegistry::Find(3), nullptr);

  // The stray member holds the only registration, so the manual release drops the registry. The
  // release on destruction then logs one error and does not bring the registry back.
  kestrel::testing::LogCapture log;
  Ref<GameObject> lone = GameObject::Create("lone");
  SceneGroupMember& stray = *lone->AddComponent<SceneGroupMember>();
  SceneGroupRegistry::Release(stray);  // released for it: the registry goes
  engine::Object::DestroyImmediate(lone.get());  // its own release finds none
  EXPECT_EQ(log.Count(engine::LogType::Error, "without a registry"), 1u);
  EXPECT_FALSE(SceneGroupRegistry::Exists());
}

}  // namespace
}  // namespace kestrel::render
