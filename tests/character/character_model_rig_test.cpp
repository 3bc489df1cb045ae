// The model rig: items under the view's anchors, late parenting and the
// view's pose and visibility.

#include <gtest/gtest.h>

#include <vector>

#include "character/CharacterModelRig.h"
#include "support/FrameDriver.h"

namespace kestrel::character {
namespace {

// The items are created as separate root objects, so any parent they have later was given by the
// rig. Each anchor sits under its own "arm" at {1, 2, 3}, one level below the model.
class CharacterModelRigTest : public ::testing::Test {
 protected:
  CharacterModelRigTest() {
    driver.NewPlayer();
    model = engine::GameObject::Create("model");
    for (const char* name : {CharacterModelView::kFirstAnchorName, CharacterModelView::kSecondAnchorName}) {
      auto hand = engine::GameObject::Create("arm");
      hand->transform()->SetParent(model->transform());
      auto anchor = engine::GameObject::Create(name);
      anchor->transform()->SetParent(hand->transform());  // found below the top level too
      anchor->transform()->SetPosition({1, 2, 3});
    }
    // The view is added last, once both named anchors are already in the hierarchy; the first test
    // asserts that it then holds both.
    view = model->AddComponent<CharacterModelView>();
    itemA = engine::GameObject::Create("a");
    itemB = engine::GameObject::Create("b");
  }
  ~CharacterModelRigTest() override {
    for (auto& o : {model, itemA, itemB}) engine::Object::DestroyImmediate(o.get());
  }
  kestrel::testing::FrameDriver driver;
  engine::Ref<engine::GameObject> model;
  engine::Ref<CharacterModelView> view;
  engine::Ref<engine::GameObject> itemA;
  engine::Ref<engine::GameObject> itemB;
};

TEST_F(CharacterModelRigTest, ItemsSetBeforeTheViewAreParentedWhenItComes) {
  ASSERT_TRUE(view->firstAnchor && view->secondAnchor);
  // A start far from the anchor shows that hanging an item clears its local position instead of
  // keeping its place in the world: {9, 9, 9} ends as local {0, 0, 0}, which is the anchor's own
  // {1, 2, 3}.
  itemA->transform()->SetPosition({9, 9, 9});
  CharacterModelRig rig;
  rig.SetItemA(itemA, 1);
  rig.SetItemB(itemB, 0);
  EXPECT_FALSE(itemA->transform()->parent());
  rig.SetView(view.get());
  EXPECT_EQ(itemA->transform()->parent().get(), view->secondAnchor.get());
  EXPECT_EQ(itemB->transform()->parent().get(), view->firstAnchor.get());
  EXPECT_EQ(itemA->transform()->localPosition(), (engine::Vector3{0, 0, 0}));
  EXPECT_EQ(itemA->transform()->position(), (engine::Vector3{1, 2, 3}));
}

TEST_F(CharacterModelRigTest, FlagZeroHangsOnTheFirstAnchorWhateverTheOtherUses) {
  CharacterModelRig rig;
  rig.Init(view.get(), itemA, 0, itemB, 0);
  EXPECT_EQ(itemA->transform()->parent().get(), view->firstAnchor.get());
  EXPECT_EQ(itemB->transform()->parent().get(), view->firstAnchor.get());
  // Any flag other than 0 selects the second anchor, so 2 works like 1. Setting B again moves B
  // alone and leaves A where it hung.
  rig.SetItemB(itemB, 2);
  EXPECT_EQ(itemA->transform()->parent().get(), view->firstAnchor.get());
  EXPECT_EQ(itemB->transform()->parent().get(), view->secondAnchor.get());

  rig.SetPosition({0, 1, 0});
  EXPECT_EQ(model->transform()->position(), (engine::Vector3{0, 1, 0}));
  // The model now stands at y = 1 and the head is measured from there.
  EXPECT_FLOAT_EQ(rig.GetHeadPosition().y, 1 + CharacterModelRig::HeadHeight());
  rig.SetActive(false);
  EXPECT_FALSE(model->activeSelf());
  EXPECT_FALSE(itemA->activeSelf());
  rig.SetActive(true);
  EXPECT_TRUE(itemB->activeSelf());
  EXPECT_EQ(rig.GetGameObject().get(), model.get());
}

}  // namespace
}  // namespace kestrel::character
