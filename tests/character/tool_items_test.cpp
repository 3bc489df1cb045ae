// The small tool kinds: the row layers, the items that show a value, the
// switch tool and their stems.

#include <gtest/gtest.h>

#include <typeinfo>

#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemKinds.h"
#include "character/core/ItemView.h"
#include "character/items/ToolItems.h"
#include "config/SampleTables.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

// Covers tool items that read config rows, push values to a view or flip a switch, and checks that
// each kind can be made from its stem. The fake views keep every value they receive, so a test can
// tell a value that was shown from one that was only stored. An item finds out whether its view
// can show a value by the interface the view implements, which is why there is also a view with no
// value interface.
struct IntView final : engine::Component, IItemView, IValueView {
  std::vector<int32_t> shown;
  void SetValue(int32_t v) override { shown.push_back(v); }
};
struct FloatView final : engine::Component, IItemView, IFloatValueView {
  std::vector<float> shown;
  void SetValue(float v) override { shown.push_back(v); }
};
struct OtherView final : engine::Component, IItemView {};

class ToolItems : public ::testing::Test {
 protected:
  template <class T>
  engine::Ref<T> View() {
    return engine::GameObject::Create("view")->AddComponent<T>();
  }
  engine::Player player;
  config::testing::ScopedSampleTables tables;
  // Declared last, so it is destroyed while the tables and the player still exist.
  Character owner;
};

TEST_F(ToolItems, TheRowLayersReadTheirRowsByEquipmentId) {
  Row84Item grenade(10020, &owner);  // ConfigTable84 row 1002: 1.0, 0.4, 0.8
  ASSERT_NE(grenade.GetConfigRow84(), nullptr);
  EXPECT_FLOAT_EQ(grenade.GetValue1(), 1.0f);
  EXPECT_FLOAT_EQ(grenade.GetValue2(), 0.4f);
  EXPECT_FLOAT_EQ(grenade.GetValue3(), 0.8f);
  // The row is looked up by equipment id, here 1001 for item 10010, and this table has none. The
  // getters must cope with the null row.
  Row84Item rifle(10010, &owner);
  EXPECT_EQ(rifle.GetConfigRow84(), nullptr);
  EXPECT_EQ(rifle.GetValue1(), 0.0f) << "neutral without the row";
  // Each layer looks in its own table, so the same item can have a row in one and none in another.
  EXPECT_NE(Row60Item(10010, &owner).GetConfigRow60(), nullptr);
  EXPECT_EQ(Row49Item(10010, &owner).GetConfigRow49(), nullptr);
}

TEST_F(ToolItems, ValuesReachTheViewThatShowsThem) {
  ValueToolItem strict(10020, &owner);
  // A value set without a view is not shown later: when the view arrives, its first entry is 4,
  // not 3.
  strict.SetValue(3);  // no view yet
  engine::Ref<IntView> ints = View<IntView>();
  strict.SetView(engine::Ref<engine::Object>(ints.get()));
  strict.SetValue(4);
  EXPECT_EQ(ints->shown, (std::vector<int32_t>{4}));
  EXPECT_EQ(strict.GetValue(), 4);
  engine::Ref<OtherView> other = View<OtherView>();
  strict.SetView(engine::Ref<engine::Object>(other.get()));
  // By default a view that cannot show the value is an error; the third constructor argument below
  // turns that into a silent skip.
  EXPECT_THROW(strict.SetValue(5), std::bad_cast);
  ValueToolItem lenient(10020, &owner, true);
  lenient.SetView(engine::Ref<engine::Object>(other.get()));
  lenient.SetValue(5);
  EXPECT_EQ(lenient.GetValue(), 5) << "a view of another kind is passed over";

  PlainValueToolItem plain(10020, &owner);
  // The same view is reused on purpose, so its list grows across the three kinds to 4, 7, 9. The 8
  // is absent because the weapon item had no view then.
  plain.SetView(engine::Ref<engine::Object>(ints.get()));
  plain.SetValue(7);
  {
    kestrel::testing::LogCapture quiet;  // no weapon row for the grenade
    WeaponValueToolItem weapon(10020, &owner);
    weapon.SetValue(8);  // no view: nothing shown
    weapon.SetView(engine::Ref<engine::Object>(ints.get()));
    weapon.SetValue(9);
  }
  EXPECT_EQ(ints->shown, (std::vector<int32_t>{4, 7, 9})) << "the int kinds on the other layers show theirs too";

  FloatValueToolItem gauge(10020, &owner);
  engine::Ref<FloatView> floats = View<FloatView>();
  gauge.SetView(engine::Ref<engine::Object>(floats.get()));
  gauge.SetValue(1.0f);
  // The step of 0.0005 is below the threshold, so it is neither stored nor shown. The next value
  // is compared with the stored 1.0, and 0.002 is enough to pass.
  gauge.SetValue(1.0005f);
  EXPECT_FLOAT_EQ(gauge.GetValue(), 1.0f) << "a change under 0.001 is none";
  gauge.SetValue(1.002f);
  EXPECT_EQ(floats->shown, (std::vector<float>{1.0f, 1.002f}));
}

struct Switch : ISwitchTarget {
  int a = 0, b = 0;
  void SwitchA() override { ++a; }
  void SwitchB() override { ++b; }
};

TEST_F(ToolItems, TheSwitchToolByTypeAndEveryKindByItsStem) {
  Switch s;
  // Over the five types SwitchA runs once and SwitchB twice, so some types do nothing.
  for (int type : {0, 1, 2, 3, 4}) SwitchToolItem::ApplySwitch(type, &s);
  // A null target is ignored, whatever the type would have called.
  SwitchToolItem::ApplySwitch(1, nullptr);
  EXPECT_EQ(s.a, 1);
  EXPECT_EQ(s.b, 2);
  // The kinds must be registered before Find can know their stems.
  RegisterItemKinds();  // the tool kinds with the others
  for (const char* stem : {"Row84", "Row49", "Row60", "ValueTool", "FloatValueTool", "SwitchTool", "SoundTool",
                           "PlainValueTool", "WeaponValueTool"}) {
    const ItemClass* c = ItemClasses::Find(stem);
    ASSERT_NE(c, nullptr) << stem;
    EXPECT_NE(c->MakeItem(10020, &owner), nullptr) << stem;
  }
  // A non-null item does not prove the stem made the right class, so one kind is also checked by
  // its type.
  EXPECT_NE(dynamic_cast<FloatValueToolItem*>(ItemClasses::Find("FloatValueTool")->MakeItem(10020, &owner).get()),
            nullptr);
}

}  // namespace
}  // namespace kestrel::character
