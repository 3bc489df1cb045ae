#include <gtest/gtest.h>

#include <cmath>

#include "engine/Camera.h"
#include "engine/EngineFixture.h"
#include "engine/PlayerPrefs.h"
#include "support/LogCapture.h"
#include "util/CameraPosePresets.h"
#include "util/PrefsFlags.h"

namespace kestrel::util {
namespace {

TEST(PrefsFlags, OnlyTheTextTrueReadsAsSet) {
  engine::PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PrefsFlags::GetFlag("music"));
  PrefsFlags::SetFlag("music", true);
  EXPECT_TRUE(PrefsFlags::GetFlag("music"));
  EXPECT_EQ(engine::PlayerPrefs::GetString("music_flag"), "True");
  PrefsFlags::SetFlag("music", false);
  EXPECT_FALSE(PrefsFlags::GetFlag("music"));
  engine::PlayerPrefs::SetString("music_flag", "true");
  EXPECT_FALSE(PrefsFlags::GetFlag("music")) << "another text";
  engine::PlayerPrefs::DeleteAll();
}

class CameraPosePresetsTest : public engine::testing::EngineTest {
 protected:
  engine::Ref<CameraPosePresets> Make(std::vector<CameraPreset> presets, int index) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("Camera");
    go->transform()->SetPosition({1, 2, 3});
    go->AddComponent<engine::Camera>();
    auto poses = go->AddComponent<CameraPosePresets>();
    poses->presets = std::move(presets);
    poses->presetIndex = index;
    Frame();
    return poses;
  }
};

TEST_F(CameraPosePresetsTest, APresetLooksStraightDownWithItsRoll) {
  CameraPreset a, b;
  b.position = {0, 40, 5};
  b.roll = 30;
  auto poses = Make({a, b}, 1);
  ASSERT_NE(poses->GetCamera(), nullptr);
  engine::Transform& t = *poses->transform();
  EXPECT_FLOAT_EQ(t.position().y, 40);
  EXPECT_NEAR(t.forward().y, -1, 1e-4) << "straight down";
  EXPECT_NEAR(std::abs(engine::Quaternion::Dot(t.localRotation(), engine::Quaternion::Euler({90, 0, 30}))), 1, 1e-4);
  EXPECT_FLOAT_EQ(a.valueA, 1.5f);
  EXPECT_FLOAT_EQ(a.valueB, 5.0f);
}

TEST_F(CameraPosePresetsTest, WithoutPresetsThePoseIsKeptAsTheDefault) {
  auto poses = Make({}, 0);
  EXPECT_FLOAT_EQ(poses->GetStartPosition().z, 3);
  ASSERT_EQ(poses->presets.size(), 1u);
  EXPECT_EQ(poses->presets[0].name, CameraPosePresets::kDefaultName);
  EXPECT_FLOAT_EQ(poses->transform()->position().x, 1);

  kestrel::testing::LogCapture log;
  auto outside = Make({CameraPreset{}}, 4);
  EXPECT_EQ(log.Errors(), 1u) << "an index outside the list";
  EXPECT_FLOAT_EQ(outside->transform()->position().y, 2);
}

}  // namespace
}  // namespace kestrel::util
