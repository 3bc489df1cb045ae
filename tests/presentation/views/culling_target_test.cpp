// A character's view is a target of the visibility culling from wake to destroy, and a cull hides it.

#include <gtest/gtest.h>

#include <algorithm>

#include "character/CharacterFixture.h"
#include "presentation/views/CharacterBodyView.h"
#include "render/culling/VisibilityProbe.h"

namespace kestrel::presentation {
namespace {

using character::Character;

// Fixture whose characters are all created with the body view current, the view that the test
// casts to a culling target.
class CullingTargetTest : public character::testing::CharacterWorld {
 protected:
  void TearDown() override {
    for (auto& c : made_) c->Destroy();
    made_.clear();
  }
  Character* Make(uint8_t id) {
    spawns_.push_back(Spawn(id, 1001, 1002, {}, {}, engine::Quaternion::identity(), 1, 0));
    made_.push_back(Character::Create(*spawns_.back(), true));
    return made_.back().get();
  }
  // Compares addresses only and never dereferences t, so it can also be asked about a target whose
  // object has been destroyed.
  static bool Listed(render::ICullingTarget* t) {
    const auto& all = render::VisibilityProbe::Targets();
    return std::find(all.begin(), all.end(), t) != all.end();
  }
  std::vector<std::unique_ptr<battle::CharacterSpawnInfo>> spawns_;
  std::vector<std::unique_ptr<Character>> made_;
};

TEST_F(CullingTargetTest, AViewIsListedWhileItLivesAndACullHidesIt) {
  Character* c = Make(4);
  auto* view = dynamic_cast<CharacterBodyView*>(c->GetView());
  ASSERT_NE(view, nullptr);
  // Converted while the view is alive, because the probe lists ICullingTarget pointers and the
  // same value is looked up again after the destroy.
  render::ICullingTarget* target = view;
  EXPECT_TRUE(Listed(target));
  EXPECT_TRUE(target->GetCullingPosition() == view->transform()->position());
  target->SetCulled(true);
  EXPECT_TRUE(view->IsHidden());
  render::VisibilityProbe::ShowAllTargets();
  EXPECT_FALSE(view->IsHidden());
  // Taken before Destroy, since the view is no longer the way to reach its object once the
  // character has let go of it.
  engine::Ref<engine::GameObject> object = view->gameObject();
  c->Destroy();  // unbinds the view first
  // Immediate destruction takes effect before the next line, so the list can be checked without
  // running a frame.
  engine::Object::DestroyImmediate(object.get());
  EXPECT_FALSE(Listed(target)) << "gone with its object";
}

}  // namespace
}  // namespace kestrel::presentation
