// The camera pose's fade animation and the camera root's screen materials.

#include "battle/session/CameraRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/interface_tables.gen.h"
#include "engine/EngineFixture.h"
#include "engine/Screen.h"
#include "session/MaterialCache.h"
#include "session/ScreenEffectSlots.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

// Sets up one camera root whose four material ids are rows of a small config table. The table, the
// slots and the material cache are shared state reached through static calls, so the destructor
// empties them and nothing shown in one test is still active in the next.
class CameraRigTest : public engine::testing::EngineTest {
 protected:
  CameraRigTest() {
    // Materials 1 (fade), 2 (A), 3 (B), 4 (A and B), each in its own slot.
    std::vector<config::ConfigRow65> rows(4);
    for (int i = 0; i < 4; ++i) {
      rows[i].SetId(i + 1);
      rows[i].SetSlot(i);
    }
    auto table = std::make_shared<config::ConfigTable65>();
    table->SetRows(rows);
    config::ConfigTables::SetConfigTable65(table);
    root = engine::GameObject::Create("camera root")->AddComponent<CameraRoot>();
    root->fadeMaterial = 1;
    root->overlayAMaterial = 2;
    root->overlayBMaterial = 3;
    root->overlayABMaterial = 4;
  }
  ~CameraRigTest() override {
    session::ScreenEffectSlots::GetInstance().Clear();
    session::MaterialCache::GetInstance().Clear();
    config::ConfigTables::SetConfigTable65(nullptr);
  }
  // Copies the active ids out before Clear empties the list they come from. Reading therefore also
  // resets: each call reports what was shown since the previous one, and a second call in a row
  // would give an empty list.
  std::vector<int32_t> Shown() {
    auto& slots = session::ScreenEffectSlots::GetInstance();
    std::vector<int32_t> ids(slots.Active().begin(), slots.Active().end());
    slots.Clear();
    return ids;
  }
  engine::Ref<CameraRoot> root;
  kestrel::testing::LogCapture quiet;
};

TEST_F(CameraRigTest, AFadeRunsForItsDurationAndRestsAtItsEnd) {
  CameraPose pose;
  EXPECT_FLOAT_EQ(pose.GetFieldOfView(), 60.0f);
  pose.SetFieldOfView(50);
  EXPECT_FLOAT_EQ(pose.GetSecondFieldOfView(), 50.0f);
  CameraRig rig(&pose);
  // One frame covers 0.25 of the 0.5 s, so the first step lands on 0.5 and the second on the end
  // value 1.
  rig.FadeIn(engine::Color(1, 0, 0, 1), 0.5f);  // the frames are 0.25 s
  Frame();
  rig.Step();
  EXPECT_FLOAT_EQ(pose.fadeAmount, 0.5f);
  EXPECT_EQ(pose.overlayColour.r, 1.0f);
  Frame();
  rig.Step();
  EXPECT_FLOAT_EQ(pose.fadeAmount, 1.0f);
  EXPECT_TRUE(rig.IsDone());
  Frame();
  rig.Step();
  EXPECT_FLOAT_EQ(pose.fadeAmount, 1.0f) << "it rests";

  rig.FadeOut(0.3f);
  // Two frames already pass the 0.3 s, so the third checks that the amount is held at the end and
  // doesn't run below it. The comparison with 0 has no float tolerance.
  for (int i = 0; i < 3; ++i) {
    Frame();
    rig.Step();
  }
  EXPECT_EQ(pose.fadeAmount, 0.0f) << "exactly 0";
}

TEST_F(CameraRigTest, TheRootShowsTheFadeAndOneOverlayMaterial) {
  CameraPose pose;
  root->ApplyPose(&pose);
  EXPECT_FALSE(root->enabled()) << "nothing to show";
  EXPECT_TRUE(Shown().empty());

  pose.fadeAmount = 0.4f;
  root->ApplyPose(&pose);
  EXPECT_TRUE(root->enabled());
  EXPECT_EQ(Shown(), (std::vector<int32_t>{1, 2})) << "the fade brings the A material along";
  // The fade amount travels to the screen as the alpha of the fade material's colour.
  EXPECT_FLOAT_EQ(session::MaterialCache::GetInstance().Get(1)->GetColor(ScreenOverlayIds::ColourProperty()).a, 0.4f);

  pose.fadeAmount = 0;
  pose.overlayB = true;
  root->ApplyPose(&pose);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{3}));
  // The size is a quarter of the screen height, and it is set on material 4 as well, although only
  // 3 is shown at this point.
  const float size = static_cast<float>(engine::Screen::height()) * 0.25f;
  for (int id : {3, 4}) {
    EXPECT_FLOAT_EQ(session::MaterialCache::GetInstance().Get(id)->GetFloat(ScreenOverlayIds::SizeProperty()), size);
  }
  // With both flags set the combined material 4 replaces 2 and 3; they are not stacked.
  pose.overlayA = true;
  root->ApplyPose(&pose);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{4}));

  pose.overlayA = pose.overlayB = false;
  root->ApplyPose(&pose);
  EXPECT_FALSE(root->enabled());
  root->ApplyPose(nullptr);  // no pose: nothing
}

}  // namespace
}  // namespace kestrel::battle
