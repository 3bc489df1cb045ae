/*
 * Checks how a HUD slot shows a piece of equipment and how graphic drivers write to their
 * graphics. CreateEquipSlotSource picks a source for the equipment, EquipSlotBinder holds it and
 * passes its data to an EquipSlotView on Refresh, and the view sets the icons, labels and look of
 * the scene objects. The binder needs Init with a view before it can show anything, and the view
 * needs Init with an object tree that has the expected names. The selected slot is static and
 * shared by the binders, so the fixture clears it for each test.
 */
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "ui/EquipSlot.h"
#include "ui/GraphicDrivers.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

// The overrides return plain fields, so a test can change the equipment while a binder holds it
// and see the effect on the next Refresh.
struct FakeEquipment : IEquipSlotEquipment {
  bool weapon = false;
  std::string icon = "knife", name = "Knife";
  int first = 0, second = 0;
  bool canUse = true;
  int kind = 0;
  // Null unless a test sets it, which for kind 1 is the failing case of a loadout owner without
  // its item.
  std::shared_ptr<FakeEquipment> loadout;

  bool IsWeapon() const override { return weapon; }
  std::string IconName() const override { return icon; }
  std::string NameText() const override { return name; }
  int FirstCount() const override { return first; }
  int SecondCount() const override { return second; }
  bool CanUseNow() const override { return canUse; }
  int LoadoutKind() const override { return kind; }
  EquipmentPtr LoadoutItem() const override { return loadout; }
};

class EquipSlotTest : public UiTestBase {
 protected:
  // The tree must be complete before Init, because a missing part makes Init return false. EXPECT
  // is used since the ASSERT macros return from the function and cannot be used in a constructor.
  EquipSlotTest() {
    slot = MakeSlot("Slot");
    EXPECT_TRUE(view.Init(slot, &colors));
    EquipSlotBinder::SetSelectedSlot(std::nullopt);
  }

  // The object names are the ones the view looks up, so renaming a child here makes Init fail.
  engine::Ref<engine::GameObject> MakeSlot(const std::string& name) {
    auto made = Child(name);
    auto root = Child("Root", made);
    auto icon = Child("Icon", root);
    icon->AddComponent<engine::Image>();
    icon->AddComponent<AtlasImage>();
    Child("Icon1", root);
    Child("Icon2", root);
    Child("Background", root)->AddComponent<engine::Image>();
    Child("Name", root)->AddComponent<engine::Text>();
    Child("Count", root)->AddComponent<engine::Text>();
    Child("Indicator", root)->AddComponent<engine::Image>();
    return made;
  }

  std::shared_ptr<FakeEquipment> Weapon(int first, int second) {
    auto e = std::make_shared<FakeEquipment>();
    e->weapon = true;
    e->icon = "rifle";
    e->name = "Rifle";
    e->first = first;
    e->second = second;
    return e;
  }

  // Members are destroyed in reverse order: the binder first, then the view it feeds, then the
  // slot, and last the colours whose address the view was given.
  HudSlotColors colors;
  engine::Ref<engine::GameObject> slot;
  EquipSlotView view;
  EquipSlotBinder binder;
};

// Kind 0 decides by the equipment's own IsWeapon. For the loadout kinds the equipment's own flag
// does not decide: the kind 2 case is itself a weapon, yet gets the item source because its
// loadout is not one.
TEST_F(EquipSlotTest, SourcesByLoadoutKind) {
  struct Case {
    int kind;
    bool weapon, loadoutWeapon;
    const char* source;
  };
  for (const Case& c : {Case{0, true, false, "Weapon"}, Case{0, false, false, "Item"}, Case{1, false, true, "LoadoutWeapon"},
                        Case{2, true, false, "LoadoutItem"}}) {
    auto e = std::make_shared<FakeEquipment>();
    e->kind = c.kind;
    e->weapon = c.weapon;
    e->loadout = std::make_shared<FakeEquipment>();
    e->loadout->weapon = c.loadoutWeapon;
    auto s = CreateEquipSlotSource(e);
    ASSERT_TRUE(s) << c.source;
    std::string want = c.source;
    bool ok = want == "Weapon"          ? dynamic_cast<WeaponSlotSource*>(s.get()) != nullptr
              : want == "Item"          ? dynamic_cast<ItemSlotSource*>(s.get()) != nullptr
              : want == "LoadoutWeapon" ? dynamic_cast<LoadoutWeaponSlotSource*>(s.get()) != nullptr
                                        : dynamic_cast<LoadoutItemSlotSource*>(s.get()) != nullptr;
    EXPECT_TRUE(ok) << c.source;
  }
  auto odd = std::make_shared<FakeEquipment>();
  odd->kind = 3;
  EXPECT_FALSE(CreateEquipSlotSource(odd));
  // The capture starts after the unknown kind was tried, so the one error counted belongs to the
  // missing loadout item.
  kestrel::testing::LogCapture log;
  odd->kind = 1;  // a loadout kind without its item
  EXPECT_FALSE(CreateEquipSlotSource(odd));
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(EquipSlotTest, WeaponSlotShowsIconNameAndCounts) {
  // The slot key 1 equals the selected slot set next, which is what gives the Current look below.
  binder.Init(&view, Weapon(30, 90), 1);
  EquipSlotBinder::SetSelectedSlot(1);
  binder.Refresh();
  EXPECT_EQ(view.nameLabel->text(), "Rifle");
  EXPECT_EQ(view.icon->spriteName(), "icon_rifle");
  EXPECT_TRUE(view.icon->gameObject()->activeSelf());
  EXPECT_FALSE(view.icon1->gameObject()->activeSelf());
  EXPECT_EQ(view.countLabel->text(), "30/90");
  EXPECT_TRUE(view.countLabel->enabled());
  EXPECT_EQ(view.look(), EquipSlotView::Look::Current);

  auto e = Weapon(5, 0);
  // New equipment replaces the source, but the labels are checked only after the Refresh that
  // follows.
  binder.SetEquipment(e);
  binder.Refresh();
  // A second count of 0 is not printed as a number: 5 and 0 give "5/" followed by kNoSecondCount.
  EXPECT_EQ(view.countLabel->text(), std::string("5/") + EquipSlotView::kNoSecondCount);
}

// The owner supplies the name and the first icon, the item inside supplies the second icon and the
// counts (2 and 4 give "2/4"). The single icon used by plain slots is hidden so that the two
// layouts do not overlap.
TEST_F(EquipSlotTest, LoadoutSlotsUseTwoIconsFromOwnerAndItem) {
  auto owner = std::make_shared<FakeEquipment>();
  owner->kind = 2;
  owner->icon = "pack";
  owner->name = "Pack";
  owner->loadout = Weapon(2, 4);
  binder.Init(&view, owner, std::nullopt);
  binder.Refresh();
  EXPECT_EQ(view.nameLabel->text(), "Pack");
  EXPECT_EQ(view.icon1->spriteName(), "icon_pack");
  EXPECT_EQ(view.icon2->spriteName(), "icon_rifle");
  EXPECT_FALSE(view.icon->gameObject()->activeSelf());
  EXPECT_EQ(view.countLabel->text(), "2/4");

  owner->loadout->weapon = false;  // an item in the loadout: no count line
  // Although the owner is the same object, SetEquipment must choose the source again; here the
  // choice changes from a weapon source to an item source.
  binder.SetEquipment(owner);
  binder.Refresh();
  EXPECT_TRUE(dynamic_cast<LoadoutItemSlotSource*>(binder.source().get()));
  EXPECT_FALSE(view.countLabel->enabled());
}

// The look follows from two questions. A selected slot is Current whether or not it can be used;
// otherwise CanUseNow decides between Switchable and Unavailable. Clicks are passed on only in the
// Switchable look, so the counter stays at 1 after the first click.
TEST_F(EquipSlotTest, LooksByKeySelectionAndSwitchability) {
  auto item = std::make_shared<FakeEquipment>();
  int clicks = 0;
  binder.Init(&view, item, 3);
  binder.AddClickListener([&] { ++clicks; });

  EquipSlotBinder::SetSelectedSlot(1);
  binder.Refresh();  // another slot selected, switchable
  EXPECT_EQ(view.look(), EquipSlotView::Look::Switchable);
  EXPECT_EQ(view.background->color(), colors.switchableBackground);
  EXPECT_EQ(view.icon->GetColor(), colors.switchableForeground);
  EXPECT_FALSE(view.indicator->enabled());
  engine::EventSystem::Click(view.root->gameObject());
  EXPECT_EQ(clicks, 1);

  item->canUse = false;
  binder.Refresh();
  EXPECT_EQ(view.look(), EquipSlotView::Look::Unavailable);
  EXPECT_FLOAT_EQ(view.group->alpha(), colors.unavailableAlpha);
  EXPECT_EQ(view.countLabel->color(), colors.unavailableForeground);
  engine::EventSystem::Click(view.root->gameObject());
  EXPECT_EQ(clicks, 1);  // not clickable

  // The item is still unusable here, so this also shows that selection wins over availability and
  // that the faded alpha is put back to 1.
  EquipSlotBinder::SetSelectedSlot(3);
  binder.Refresh();
  EXPECT_EQ(view.look(), EquipSlotView::Look::Current);
  EXPECT_FLOAT_EQ(view.group->alpha(), 1.0f);
  EXPECT_TRUE(view.indicator->enabled());
  engine::EventSystem::Click(view.root->gameObject());
  EXPECT_EQ(clicks, 1);

  // Without a slot key the look is always the current one.
  EquipSlotBinder keyless;
  // This binder drives the same view as the fixture's; the look checked is the one written by the
  // last Refresh.
  keyless.Init(&view, item, std::nullopt);
  EquipSlotBinder::SetSelectedSlot(9);
  keyless.Refresh();
  EXPECT_EQ(view.look(), EquipSlotView::Look::Current);
}

// The slot's objects outlive the view and binder that fed them (a panel
// rebuilt over the same prefab): a click afterwards must reach nobody.
TEST_F(EquipSlotTest, ClicksAfterTheBinderOrViewIsGoneReachNobody) {
  auto other = MakeSlot("Other");
  // Holding the object itself lets the test go on clicking it after the view has been destroyed.
  engine::Ref<engine::GameObject> clickTarget = other->transform()->Find(EquipSlotView::kRoot)->gameObject();
  auto item = std::make_shared<FakeEquipment>();
  int clicks = 0;
  auto shortView = std::make_unique<EquipSlotView>();
  ASSERT_TRUE(shortView->Init(other, &colors));
  auto shortBinder = std::make_unique<EquipSlotBinder>();
  shortBinder->Init(shortView.get(), item, std::nullopt);
  shortBinder->AddClickListener([&] { ++clicks; });
  // A slot without a key is shown as Current by Refresh, and that look passes no clicks, so the
  // clickable look is set directly on the view.
  shortView->ShowSwitchable();
  engine::EventSystem::Click(clickTarget);
  EXPECT_EQ(clicks, 1);

  // The view is still alive and clickable here. The binder has to withdraw its own callback when
  // it is destroyed, or the click would call into a dead object.
  shortBinder.reset();
  engine::EventSystem::Click(clickTarget);
  EXPECT_EQ(clicks, 1);

  // A binder that outlives its view no longer touches it.
  EquipSlotBinder late;
  late.Init(shortView.get(), item, std::nullopt);
  // The binder was given a raw pointer, so it must learn that the view has gone before the Refresh
  // and SetEquipment below. The zero handler count further down shows that the view also took its
  // handler off the object.
  shortView.reset();
  engine::EventSystem::Click(clickTarget);
  late.Refresh();
  late.SetEquipment(item);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(PointerEventListener::Get(clickTarget)->handlerCount(), 0);

  // Initialising a view again replaces its click handler instead of adding one.
  EquipSlotView again;
  ASSERT_TRUE(again.Init(other, &colors));
  ASSERT_TRUE(again.Init(other, &colors));
  EXPECT_EQ(PointerEventListener::Get(clickTarget)->handlerCount(), 1);
}

TEST_F(EquipSlotTest, HiddenWithoutEquipmentAndCountsOnlyDirtyOnChange) {
  binder.Init(&view, nullptr, 1);
  binder.Refresh();
  EXPECT_FALSE(view.Shown());
  // Hiding sets the root's scale to zero, and showing sets it to one.
  EXPECT_EQ(view.root->transform()->localScale(), engine::Vector3::zero());
  EXPECT_FALSE(binder.Visible());

  view.SetShown(true);
  EXPECT_EQ(view.root->transform()->localScale(), engine::Vector3::one());
  // SetCounts marks the label dirty only when a value differs from the stored pair, and
  // RefreshCount clears the mark. Repeating 3 and 4 leaves it clean, while 3 and 5 marks it again.
  view.SetCounts(3, 4);
  view.RefreshCount();
  EXPECT_FALSE(view.countDirty());
  view.SetCounts(3, 4);
  EXPECT_FALSE(view.countDirty());
  view.SetCounts(3, 5);
  EXPECT_TRUE(view.countDirty());
}

TEST_F(EquipSlotTest, MissingPartIsLoggedAndLeavesTheViewUnusable) {
  kestrel::testing::LogCapture log;
  EquipSlotView broken;
  // Every part is missing, yet one error is expected, not one per part.
  EXPECT_FALSE(broken.Init(Child("Empty")));
  EXPECT_EQ(log.Errors(), 1u);
  broken.SetShown(false);  // harmless
  broken.ShowCurrent();
  EXPECT_EQ(broken.look(), EquipSlotView::Look::None);
}

TEST_F(EquipSlotTest, AlphaDriverAppliesOnlyChangesAboveTheThreshold) {
  auto go = Child("Faded");
  auto image = go->AddComponent<engine::Image>();
  image->SetColor({1, 1, 1, 0.5f});
  auto driver = go->AddComponent<GraphicAlphaDriver>();
  // The driver takes over the alpha the image already has, so adding it does not change how the
  // image looks.
  EXPECT_FLOAT_EQ(driver->alpha, 0.5f);
  Frame();  // the enable reset forces the first write
  EXPECT_FLOAT_EQ(image->color().a, 0.5f);

  // The change of 1e-6 is below the threshold and is not applied. EXPECT_FLOAT_EQ allows 4 float
  // steps, about 2.4e-7 at this size, so it would notice if it were.
  driver->alpha = 0.5f + 1e-6f;
  Frame();
  EXPECT_FLOAT_EQ(driver->appliedAlpha(), 0.5f);
  // The difference is measured from the applied value, 0.5, and 2e-5 is enough to be written
  // through to the image.
  driver->alpha = 0.5f + 2e-5f;
  Frame();
  EXPECT_FLOAT_EQ(driver->appliedAlpha(), 0.5f + 2e-5f);
  EXPECT_FLOAT_EQ(image->color().a, 0.5f + 2e-5f);

  auto label = Child("Label")->AddComponent<engine::Text>();
  auto colour = label->gameObject()->AddComponent<GraphicColorDriver>();
  // The colour driver finds its target through the Graphic base class, so it works on a text just
  // as on an image.
  EXPECT_EQ(colour->graphic(), engine::Ref<engine::Graphic>(label));
  colour->color = engine::Color::red();
  Frame();
  EXPECT_EQ(label->color(), engine::Color::red());
}

}  // namespace
}  // namespace kestrel::ui::testing
