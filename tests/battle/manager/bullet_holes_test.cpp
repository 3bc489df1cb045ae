// Bullet-hole decals, the camera shake settings asset and the seedable random numbers.

#include "battle/manager/BulletHolePool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "battle/manager/CameraShakeSettings.h"
#include "engine/AnimatorControllerFile.h"
#include "engine/EngineFixture.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/physics/Collider.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::battle {
namespace {

using engine::Vector3;

// Covers a fixed-size pool of bullet-hole decals, the seeded random numbers and the camera shake
// settings asset. The pool moves its decal objects between a free stock and an active list ordered
// from oldest to youngest: Spawn puts a hole on a surface, and Prune takes back those whose
// surface no longer counts. The settings are read from a file under the resource root and kept
// until the resources unload, so their tests write a file, unload and ask again.
class BulletHoleTest : public engine::testing::EngineTest {
 protected:
  engine::Ref<engine::BoxCollider> Surface(const char* name) {
    return engine::GameObject::Create(name)->AddComponent<engine::BoxCollider>();
  }
  // Gives the decal's lift off the surface: the dot product with a unit normal drops any sideways
  // offset from the base.
  static float Along(const BulletHole* hole, Vector3 normal, Vector3 base) {
    return Vector3::Dot(hole->gameObject->transform()->position() - base, normal);
  }
};

TEST_F(BulletHoleTest, AFourthHoleOfThreeReusesTheOldestAndYoungerHolesSitFurtherOut) {
  BulletHolePool pool(3, 0.1f);
  EXPECT_EQ(pool.GetFreeCount(), 3);
  // The pool's second argument is the decal's width and height; the depth scale stays 1.
  EXPECT_EQ(pool.GetParkedScale(), Vector3(0.1f, 0.1f, 1));
  auto wall = Surface("wall");
  const Vector3 n(0, 0, -1);
  for (int i = 0; i < 3; ++i) pool.Spawn(wall, static_cast<uint32_t>(i), false, {float(i), 0, 0}, n);
  ASSERT_EQ(pool.GetActive().size(), 3u);
  BulletHole* first = pool.GetActive()[0];
  for (size_t i = 0; i < 3; ++i) {
    const BulletHole* hole = pool.GetActive()[i];
    // Each younger hole sits 0.0002 further out, here 0, 0.0002 and 0.0004, so overlapping decals
    // don't lie at the same depth.
    EXPECT_NEAR(Along(hole, n, hole->worldPosition), 0.0002f * static_cast<float>(i), 1e-6f) << i;
    // The decal faces into the surface.
    EXPECT_NEAR(Vector3::Dot(hole->gameObject->transform()->forward(), -n), 1.0f, 1e-4f);
  }

  pool.Spawn(wall, 5, false, {9, 0, 0}, n);
  ASSERT_EQ(pool.GetActive().size(), 3u);
  EXPECT_EQ(pool.GetActive().back(), first) << "the oldest hole's object is reused";
  EXPECT_EQ(first->worldPosition, Vector3(9, 0, 0));
  // Reuse moves the remaining holes down a step: the second hole drops from 0.0002 to 0 and
  // becomes the oldest. The reused object is now the youngest and takes 0.0004.
  EXPECT_NEAR(Along(pool.GetActive()[0], n, pool.GetActive()[0]->worldPosition), 0.0f, 1e-6f);
  EXPECT_NEAR(Along(first, n, first->worldPosition), 0.0004f, 1e-6f);
  EXPECT_EQ(pool.GetFreeCount(), 0);
}

TEST_F(BulletHoleTest, PruneTakesBackHolesWhoseSurfaceIsGoneOffOrDisabled) {
  BulletHolePool pool(4, 0.2f);
  auto moving = Surface("crate");
  auto disabled = Surface("door");
  auto destroyed = Surface("glass");
  pool.Spawn(engine::Ref<engine::Collider>(), 0, false, {0, 0, 0}, {0, 1, 0});  // no surface
  pool.Spawn(moving, 1, true, {1, 0, 0}, {0, 1, 0});
  pool.Spawn(disabled, 2, false, {2, 0, 0}, {0, 1, 0});
  pool.Spawn(destroyed, 3, false, {3, 0, 0}, {0, 1, 0});
  // The hole without a surface took index 0, so the crate's hole is at 1. It was the only one
  // spawned with the attach flag set.
  BulletHole* attached = pool.GetActive()[1];

  // An attached hole follows its object.
  moving->transform()->SetPosition({0, 0, 5});
  EXPECT_NEAR(attached->gameObject->transform()->position().z, 5.0f, 1e-5f);

  disabled->SetEnabled(false);
  engine::Object::DestroyImmediate(destroyed->gameObject());
  // One call takes back three holes for three reasons: no surface, a disabled collider and a
  // destroyed object. The crate's hole alone stays.
  pool.Prune();
  ASSERT_EQ(pool.GetActive().size(), 1u);
  EXPECT_EQ(pool.GetActive()[0], attached);

  // The crate's collider itself is still enabled; an inactive object is reason enough to take the
  // hole back.
  moving->gameObject()->SetActive(false);
  pool.Prune();
  EXPECT_TRUE(pool.GetActive().empty());
  // All four objects are free again, even those whose surfaces are disabled or destroyed, so the
  // pool doesn't shrink with use.
  EXPECT_EQ(pool.GetFreeCount(), 4);
  EXPECT_FALSE(attached->gameObject->activeSelf());
  EXPECT_FALSE(attached->gameObject->transform()->parent()) << "unparented when parked";
  EXPECT_EQ(attached->gameObject->transform()->localScale(), Vector3(0.2f, 0.2f, 1));
}

TEST_F(BulletHoleTest, TheRollIsAWholeDegreeAndABadTileIsLogged) {
  // The fixed seed makes the 200 rolls repeat from run to run, so the count of different values
  // can't vary by chance.
  engine::Random::InitState(7);
  // With room for one hole, each spawn reuses the same object and index 0 is the hole just placed.
  BulletHolePool pool(1, 0.1f);
  auto floor = Surface("floor");
  std::set<int> rolls;
  for (int i = 0; i < 200; ++i) {
    pool.Spawn(floor, 6, false, {0, 0, 0}, {0, 0, -1});
    const float z = pool.GetActive()[0]->gameObject->transform()->localEulerAngles().z;
    const float whole = std::round(z);
    EXPECT_NEAR(z, whole, 0.01f);
    // An angle just under 360 rounds up to 360, which the remainder turns into 0.
    rolls.insert(static_cast<int>(whole) % 360);
  }
  // A loose lower limit for 200 draws from 360 values; a roll in steps of 90 degrees, for example,
  // would give only four.
  EXPECT_GT(rolls.size(), 50u);
  for (int r : rolls) EXPECT_TRUE(r >= 0 && r <= 359) << r;

  kestrel::testing::LogCapture log;
  pool.Spawn(floor, 12, false, {0, 0, 0}, {0, 1, 0});
  EXPECT_EQ(log.Errors(), 1u) << "a tile outside the table";
  EXPECT_EQ(pool.GetActive().size(), 1u);
}

TEST(RandomTest, ASeedRepeatsItsSequenceAndRangesKeepTheirBounds) {
  engine::Random::InitState(42);
  const int32_t a = engine::Random::Range(0, 1000);
  const float b = engine::Random::Range(2.0f, 3.0f);
  // Seeding again starts the sequence over. The draws have to follow in the same order, integer
  // first, to give the same values.
  engine::Random::InitState(42);
  EXPECT_EQ(engine::Random::Range(0, 1000), a);
  EXPECT_EQ(engine::Random::Range(2.0f, 3.0f), b);
  for (int i = 0; i < 1000; ++i) {
    const int32_t v = engine::Random::Range(-3, 4);
    // The integer range leaves out its upper bound, so -3 to 3 can come up, while value() may
    // reach 1 itself.
    EXPECT_TRUE(v >= -3 && v < 4) << v;
    const float f = engine::Random::value();
    EXPECT_TRUE(f >= 0.0f && f <= 1.0f) << f;
  }
  // An empty or reversed range is no error; it gives back the first argument.
  EXPECT_EQ(engine::Random::Range(5, 5), 5);
  EXPECT_EQ(engine::Random::Range(5, 2), 5);
}

TEST(CameraShakeSettingsTest, DefaultsLevelsAndAReloadAfterDestruction) {
  CameraShakeSettings fresh;
  EXPECT_FLOAT_EQ(fresh.NearDistance, 5.0f);
  EXPECT_FLOAT_EQ(fresh.MiddleDistance, 10.0f);
  EXPECT_FLOAT_EQ(fresh.FarDistance, 20.0f);
  EXPECT_FLOAT_EQ(fresh.EffectDistance, 5.0f);
  for (const auto& clip : fresh.ShakeClips) EXPECT_EQ(clip, nullptr);
  // A limit belongs to the level beyond it: 4.9 gives 1 but 5 gives 2. From 20 on the level is 0,
  // no shake.
  const std::pair<float, int> levels[] = {{0, 1}, {4.9f, 1}, {5, 2}, {9.9f, 2}, {10, 3}, {19.9f, 3}, {20, 0}};
  for (auto [distance, level] : levels) EXPECT_EQ(fresh.LevelOf(distance), level) << distance;
  fresh.ShakeClips[1] = engine::AnimationClip::Create("shake", 0.5f);
  EXPECT_NE(fresh.ShakeClipAt(2, 0.49f), nullptr);
  EXPECT_EQ(fresh.ShakeClipAt(2, 0.5f), nullptr) << "a finished clip gives no shake";
  // Level 4 has no slot and level 1 has an empty one; both give null.
  EXPECT_EQ(fresh.ShakeClipAt(4, 0.0f), nullptr);
  EXPECT_EQ(fresh.ShakeClipAt(1, 0.0f), nullptr);

  engine::Player player;
  kestrel::testing::TempDir dir;
  const std::string previous = engine::Resources::Root();
  engine::Resources::SetRoot(dir.path());
  // Only FarDistance is in the file, so NearDistance keeps its default of 5.
  dir.Write("settings/CameraShakeSettings.asset",
            R"({"kind": "settings", "type": "CameraShakeSettings", "name": "Shake", "fields": {"FarDistance": 30}})");
  CameraShakeSettings* loaded = CameraShakeSettings::GetInstance();
  ASSERT_NE(loaded, nullptr);
  EXPECT_FLOAT_EQ(loaded->FarDistance, 30.0f);
  EXPECT_FLOAT_EQ(loaded->NearDistance, 5.0f);
  EXPECT_EQ(CameraShakeSettings::GetInstance(), loaded);
  // The unload destroys the settings held so far. The next GetInstance has to notice this and read
  // the new file, giving 40 and not the old 30.
  engine::Resources::UnloadAll();
  dir.Write("settings/CameraShakeSettings.asset",
            R"({"kind": "settings", "type": "CameraShakeSettings", "name": "Shake", "fields": {"FarDistance": 40}})");
  CameraShakeSettings* again = CameraShakeSettings::GetInstance();
  ASSERT_NE(again, nullptr);
  EXPECT_FLOAT_EQ(again->FarDistance, 40.0f) << "loaded again, not the destroyed one";
  engine::Resources::UnloadAll();
  engine::Resources::SetRoot(previous);
}

TEST(CameraShakeSettingsTest, TheFileNamesItsClipsAndOneThatDoesNotLoadLeavesItsLevelWithoutShake) {
  engine::Player player;
  // The reader is registered before any settings load, because loading them also reads the clip
  // files they name.
  engine::AnimatorControllerFile::RegisterReader();
  kestrel::testing::TempDir dir;
  const std::string previous = engine::Resources::Root();
  engine::Resources::SetRoot(dir.path());
  dir.Write("Cams/Near.clip", R"({"kind": "animation-clip", "name": "Near", "length": 0.4})");
  dir.Write("Cams/Run.clip", R"({"kind": "animation-clip", "name": "Run", "length": 3})");
  dir.Write("Cams/Bad.clip", R"({"kind": "animation-clip", "name": "Bad", "length": -1})");
  struct Case {
    const char* fields;
    std::array<float, 3> lengths;  // 0: the slot stays empty
    float sequence;
    size_t errors;
  };
  // In the first row the missing clip costs one error, while the empty name leaves its slot empty
  // without one. In the third, each of the two fields with a wrong type costs one error, and the
  // settings still load.
  const Case cases[] = {
      {R"("SequenceClip": "Cams/Run", "ShakeClips": ["Cams/Near", "Cams/Missing", ""])", {0.4f, 0, 0}, 3, 1},
      {R"("ShakeClips": ["Cams/Bad", "Cams/Near", "Cams/Near"])", {0, 0.4f, 0.4f}, 0, 2},
      {R"("ShakeClips": 5, "SequenceClip": 7, "NearDistance": 3)", {0, 0, 0}, 0, 2},
      {R"("ShakeClips": ["Cams/Near"])", {0, 0, 0}, 0, 1},  // not three: refused whole
  };
  for (const Case& c : cases) {
    // Without this, GetInstance would hand back the settings of the row before.
    engine::Resources::UnloadAll();
    dir.Write("settings/CameraShakeSettings.asset",
              std::string(R"({"kind": "settings", "type": "CameraShakeSettings", "name": "Shake", "fields": {)") +
                  c.fields + "}}");
    kestrel::testing::LogCapture log;
    CameraShakeSettings* loaded = CameraShakeSettings::GetInstance();
    ASSERT_NE(loaded, nullptr) << c.fields;
    EXPECT_EQ(log.Errors(), c.errors) << c.fields << "\n" << log.Dump();
    for (size_t i = 0; i < 3; ++i) {
      const auto& clip = loaded->ShakeClips[i];
      if (c.lengths[i] == 0) {
        EXPECT_EQ(clip, nullptr) << c.fields << " level " << i + 1;
        // Slots count from 0 and levels from 1, hence the added one; an empty slot gives no shake
        // even at time 0.
        EXPECT_EQ(loaded->ShakeClipAt(static_cast<int>(i) + 1, 0), nullptr);
      } else {
        ASSERT_NE(clip, nullptr) << c.fields << " level " << i + 1;
        EXPECT_FLOAT_EQ(clip->length(), c.lengths[i]);
      }
    }
    if (c.sequence == 0) {
      EXPECT_EQ(loaded->SequenceClip, nullptr) << c.fields;
    } else {
      ASSERT_NE(loaded->SequenceClip, nullptr) << c.fields;
      EXPECT_FLOAT_EQ(loaded->SequenceClip->length(), c.sequence);
    }
  }
  // The settings hold their own copies: unloading the clip files leaves a held clip whole.
  engine::Resources::UnloadAll();
  dir.Write("settings/CameraShakeSettings.asset",
            R"({"kind": "settings", "type": "CameraShakeSettings", "name": "Shake", "fields": {"ShakeClips": ["Cams/Near", "", ""]}})");
  ASSERT_NE(CameraShakeSettings::GetInstance(), nullptr);
  // This pointer shares ownership of the clip, so the clip outlives the settings it was taken
  // from.
  std::shared_ptr<engine::AnimationClip> kept = CameraShakeSettings::GetInstance()->ShakeClips[0];
  ASSERT_NE(kept, nullptr);
  engine::Resources::UnloadAll();
  EXPECT_FLOAT_EQ(kept->length(), 0.4f);
  engine::Resources::SetRoot(previous);
}

}  // namespace
}  // namespace kestrel::battle
