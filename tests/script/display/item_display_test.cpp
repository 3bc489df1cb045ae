// Item displays against the real script host (the scripts' item table), a
// prefab table behind the asset provider, and real frames for the loads a
// frame later.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/display/DisplayBinding.h"
#include "script/display/ItemDisplay.h"
#include "settings/ConfigText.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"

namespace kestrel::script {
namespace {

using engine::Ref;

// Row 12: icons, 5 stars. Row 20: a numeric level. Row 30: no icons.
constexpr const char* kScripts = R"(
  Config = { ItemConfig = {
    [12] = { Icon = "gun", SubIcon = "gun_b", StarCount = 5, Name = 77 },
    [20] = { Icon = "hat", NumericLevel = 1 },
    [30] = { StarCount = 3 },
  } }
  function QueryValue(t, row, field)
    local r = Config[t] and Config[t][row]
    if r == nil then return nil end
    return r[field]
  end
  function InvokeQuery(target, value, extra)
    if target == "TimeText" then return value > 0 and 500 + value or 0 end
  end
)";

// A plain function, because the text source is set from its address. It puts the id in the result,
// so a test can tell which id was looked up: 77 becomes "text77".
std::string TextOf(int id) { return "text" + std::to_string(id); }

// Connects the script host, the asset provider and the config text to test data. All three are
// reached through static access and outlive the fixture, so the destructor has to undo each
// connection.
class ItemDisplayTest : public ::testing::Test {
 protected:
  ItemDisplayTest() : clock(std::make_shared<engine::ManualClock>()), player(std::make_unique<engine::Player>(clock)) {
    auto init = LuaHost::GetInstance().Init();
    init->MoveNext();
    // The config functions must be defined before LuaCallbacks::Init binds them on the next line.
    LuaHost::GetInstance().DoString(kScripts, "=config");
    LuaCallbacks::Init();
    session::AssetProvider::GetInstance().SetSource(source);
    // Every display kind gets a prefab of the same layout, registered under its own path, so any
    // kind can load.
    for (const char* path : {ItemIconDisplay::kPrefabPath, ItemLevelDisplay::kPrefabPath,
                             ItemStarDisplay::kPrefabPath, ScriptIconSlot::kPrefabPath,
                             CountLabelSlot::kPrefabPath}) {
      source->assets[path] = Prefab(path);
    }
    for (const char* name : {"gun", "gun_b", "hat"}) {
      // The asset table refers to the sprites by raw address, so this vector owns them. Holding
      // them through unique_ptr keeps those addresses stable when the vector grows.
      sprites.push_back(std::make_unique<engine::Sprite>(name));
      source->assets[std::string(ItemIconDisplay::kSpriteFolder) + name] = Ref<engine::Object>(sprites.back().get());
    }
    parent = engine::GameObject::Create("Cell");
    // Twice the prefab's size of 40, which gives the scale of 2 that the star row test expects.
    engine::RectTransform::Of(parent)->SetSizeDelta({80, 80});
    // Kept so that the destructor can put back whatever source was set before this test.
    previousText = settings::ConfigText::GetTextSource();
    settings::ConfigText::SetTextSource(&TextOf);
  }
  ~ItemDisplayTest() override {
    settings::ConfigText::SetTextSource(previousText);
    session::AssetProvider::GetInstance().SetSource(nullptr);
    LuaHost::GetInstance().Release();
  }
  Ref<engine::GameObject> Child(const char* name, const Ref<engine::GameObject>& parent) {
    Ref<engine::GameObject> go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
  // Builds one tree with the parts of all the kinds: two icons, five stars with a base and a fill
  // each, a level group with its text, and a count label. The names come from the display classes'
  // own constants, so a renamed part does not break the tree.
  Ref<engine::GameObject> Prefab(const char* path) {
    Ref<engine::GameObject> root = engine::GameObject::Create(path);
    engine::RectTransform::Of(root)->SetSizeDelta({40, 40});
    Child(ItemIconDisplay::kPrimaryIconName, root)->AddComponent<engine::Image>();
    Child(ItemIconDisplay::kSecondaryIconName, root)->AddComponent<engine::Image>();
    Ref<engine::GameObject> stars = Child(ItemLevelDisplay::kStarRowName, root);
    for (int i = 0; i < 5; ++i) {
      Ref<engine::GameObject> star = Child("Star", stars);
      Child(StarWidget::kBaseName, star);
      Child(StarWidget::kFillName, star);
    }
    Ref<engine::GameObject> group = Child(ItemLevelDisplay::kLevelGroupName, root);
    Child(ItemLevelDisplay::kLevelTextName, group)->AddComponent<engine::Text>();
    Child(CountLabelSlot::kCountChildName, root)->AddComponent<engine::Text>();
    return root;
  }
  // Moves the manual clock before the tick, so the frame sees 0.1 seconds gone by. Time stands
  // still between calls, which makes it certain when a deferred load may finish.
  void Frame() {
    clock->AdvanceSeconds(0.1);
    player->Tick();
  }
  // Looks at each star's own active flag, not at its parents, so a hidden ancestor does not change
  // the count.
  static int RootsShown(const ItemLevelDisplay& d) {
    int n = 0;
    for (const StarWidget& s : d.Stars) n += s.Root->activeSelf() ? 1 : 0;
    return n;
  }
  // A star counts only when both its root and its fill are active. A fill left on under a hidden
  // star therefore adds nothing.
  static int Filled(const ItemLevelDisplay& d) {
    int n = 0;
    for (const StarWidget& s : d.Stars) n += s.Root->activeSelf() && s.Fill->activeSelf() ? 1 : 0;
    return n;
  }

  // Declared before player, which takes it in its constructor: members are initialised in the
  // order of declaration, whatever the initialiser list says.
  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Player> player;
  std::shared_ptr<testing::AssetTableSource> source = std::make_shared<testing::AssetTableSource>();
  std::vector<std::unique_ptr<engine::Sprite>> sprites;
  Ref<engine::GameObject> parent;
  settings::ConfigText::TextSource previousText = nullptr;
};

TEST_F(ItemDisplayTest, CompositeIdsSplitIntoRowAndLevel) {
  struct Case {
    int64_t id;
    int32_t row, level;
  };
  // An id is row * 1000 + level, split with truncation toward zero: 12003 gives 12 and 3, -1005
  // gives -1 and -5. When the row comes out as 0 the level is 0 too, so 999 does not become level
  // 999.
  for (const Case& c : {Case{12003, 12, 3}, Case{999, 0, 0}, Case{-1005, -1, -5}, Case{1000, 1, 0}, Case{-999, 0, 0}}) {
    std::shared_ptr<ItemDisplay> d = ItemDisplay::CreateByKind(2);
    d->SetId(c.id);
    EXPECT_EQ(d->RowId(), c.row) << c.id;
    EXPECT_EQ(d->Level(), c.level) << c.id;
  }
  EXPECT_TRUE(std::dynamic_pointer_cast<ItemStarDisplay>(ItemDisplay::CreateByKind(4)));
  EXPECT_TRUE(std::dynamic_pointer_cast<ScriptIconSlot>(ItemDisplay::CreateByKind(0)));
  EXPECT_TRUE(std::dynamic_pointer_cast<CountLabelSlot>(ItemDisplay::CreateByKind(1)));
  // Checks only that an unlisted kind does not produce a level display; the cast would also be
  // empty for a null result.
  EXPECT_FALSE(std::dynamic_pointer_cast<ItemLevelDisplay>(ItemDisplay::CreateByKind(7)));
  // 12004 leads to row 12, whose Name 77 goes through the text source. Row 20 has no Name, so its
  // item name is empty.
  EXPECT_EQ(ItemDisplay::GetItemName(12004), "text77");
  EXPECT_EQ(ItemDisplay::GetItemName(20001), "");
}

TEST_F(ItemDisplayTest, TimesSplitIntoWholeSecondsAndTheirRestAndNameTheirText) {
  struct Case {
    int64_t ms;
    int32_t first, second;
  };
  std::shared_ptr<ItemDisplay> d = ItemDisplay::CreateByKind(2);
  EXPECT_EQ(d->GetMode(), 1);
  // Milliseconds split the same way as ids and land in the same two values: 1500 gives 1 and 500,
  // -1250 gives -1 and -250, and 999 gives 0 for both.
  for (const Case& c : {Case{1500, 1, 500}, Case{999, 0, 0}, Case{2000, 2, 0}, Case{-1250, -1, -250}}) {
    d->SetTime(c.ms);
    EXPECT_EQ(d->RowId(), c.first) << c.ms;
    EXPECT_EQ(d->Level(), c.second) << c.ms;
  }
  // 3400 ms is 3 whole seconds, which the script's InvokeQuery maps to text id 500 + 3. For 900 ms
  // it gets 0 and returns 0, so there is no text.
  EXPECT_EQ(ItemDisplay::GetTimeText(3400), "text503");
  EXPECT_EQ(ItemDisplay::GetTimeText(900), "") << "a text id of 0";
  d->ResetState();
  EXPECT_TRUE(d->Released());
  EXPECT_FALSE(d->Instance());
}

TEST_F(ItemDisplayTest, StarRowShowsTheConfiguredStarsWithTheLevelFilled) {
  // The last argument asks for an immediate load, so the instance can be checked without running a
  // frame.
  auto d = std::dynamic_pointer_cast<ItemLevelDisplay>(ItemDisplay::Create(3, parent->transform(), true));
  ASSERT_TRUE(d && d->Instance());
  EXPECT_EQ(d->Instance()->parent(), parent->transform());
  // The cell is 80 wide and high and the prefab 40, so x and y scale by 2 while z stays at 1.
  EXPECT_EQ(d->Instance()->localScale(), (engine::Vector3{2, 2, 1}));
  ASSERT_EQ(d->Stars.size(), 5u);
  // Row 12 is configured with 5 stars, so five show, and level 2 fills two of them.
  d->SetId(12002);
  EXPECT_EQ(RootsShown(*d), 5);
  EXPECT_EQ(Filled(*d), 2);
  EXPECT_FALSE(d->LevelGroup->activeSelf());
  ASSERT_TRUE(d->PrimaryIcon && d->SecondaryIcon);
  EXPECT_EQ(d->PrimaryIcon->sprite()->name(), "gun");
  EXPECT_TRUE(d->PrimaryIcon->enabled());

  // A numeric row shows the level text and hides every star.
  d->SetId(20007);
  EXPECT_TRUE(d->LevelGroup->activeSelf());
  EXPECT_EQ(d->LevelText->text(), "7");
  EXPECT_EQ(RootsShown(*d), 0);
  EXPECT_FALSE(d->SecondaryIcon->enabled());  // the row names no second icon

  // Without a visible level the group and the stars hide.
  d->LevelVisible = false;
  // With a visible level this id would show five stars with three filled, so a count of zero shows
  // that the flag overrides the row.
  d->SetId(12003);
  EXPECT_FALSE(d->LevelGroup->activeSelf());
  EXPECT_EQ(RootsShown(*d), 0);

  d->Release();
  // Release clears the references inside each entry but keeps the entries, so index 0 is still
  // valid here.
  EXPECT_FALSE(d->Stars[0].Root);
  EXPECT_GE(source->released, 3);  // the prefab and the sprites
}

TEST_F(ItemDisplayTest, NextStarFillsTheStarAfterTheLevelOnlyWithinTheRow) {
  auto d = std::dynamic_pointer_cast<ItemStarDisplay>(ItemDisplay::Create(4, parent->transform(), true));
  ASSERT_TRUE(d);
  // SetPair takes row and level directly; 12 and 5 is what the id 12005 would split into.
  d->SetPair(12, 5);
  EXPECT_EQ(Filled(*d), 5);
  d->PlayNextStar();  // level 5 of 5 stars: nothing
  d->PlayCurrentStar();
  d->PlayAllStars();
  EXPECT_EQ(Filled(*d), 5);
  d->SetPair(12, 2);
  // Level 2 has filled indexes 0 and 1, so the next star is index 2 and the filled count becomes
  // 3.
  d->PlayNextStar();
  EXPECT_EQ(Filled(*d), 3);
  EXPECT_TRUE(d->Stars[2].Fill->activeSelf());
  // A numeric row plays nothing.
  d->SetPair(20, 1);
  // Index 1 is the star that would follow level 1. Its fill is switched off by hand first, so any
  // play on a numeric row would show up as it turning on.
  d->Stars[1].Fill->SetActive(false);
  d->PlayNextStar();
  EXPECT_FALSE(d->Stars[1].Fill->activeSelf());
}

TEST_F(ItemDisplayTest, AsynchronousLoadCompletesLaterAndIsDroppedAfterRelease) {
  std::shared_ptr<ItemDisplay> d = ItemDisplay::Create(2, parent->transform(), false);
  // Set before the prefab has arrived: the display keeps the id and applies it once the load
  // completes in the next frame.
  d->SetId(12001);
  EXPECT_FALSE(d->Instance());
  Frame();
  ASSERT_TRUE(d->Instance());
  auto icons = std::dynamic_pointer_cast<ItemIconDisplay>(d);
  EXPECT_EQ(icons->PrimaryIcon->sprite()->name(), "gun");  // shown with the kept id

  std::shared_ptr<ItemDisplay> late = ItemDisplay::Create(3, parent->transform(), false);
  // Released while its load is still pending. The frame after it must not attach an instance, so
  // the parent keeps just the child of the first display.
  late->Release();
  Frame();
  EXPECT_FALSE(late->Instance());
  EXPECT_EQ(parent->transform()->childCount(), 1);

  testing::LogCapture log;
  source->assets.erase(ItemLevelDisplay::kPrefabPath);
  ItemDisplay::Create(3, parent->transform(), true);
  ItemDisplay::CreateOn(2, nullptr);
  // One error comes from the prefab just erased from the table and one from the missing owner. The
  // count by path on the next line shows that the failed load is reported once.
  EXPECT_EQ(log.Errors(), 2u);
  EXPECT_EQ(log.Count(ItemLevelDisplay::kPrefabPath), 1u);
}

TEST_F(ItemDisplayTest, ScriptsCreateAndShowDisplays) {
  lua_State* L = LuaHost::GetInstance().State();
  OpenDisplayBinding(L);
  // Push leaves the transform on the Lua stack and lua_setglobal pops it, so the stack ends level
  // and the script can reach the cell as Parent.
  binding::Stack<Ref<engine::Transform>>::Push(L, parent->transform());
  lua_setglobal(L, "Parent");
  LuaArgs r = LuaHost::GetInstance().DoString(R"(
    local d = ItemDisplay.Create(3, Parent, true)
    d:SetId(12003)
    d:PlayNextStar()
    local own = ItemLevelDisplay()
    own:SetPair(30, 1)
    local icon = ItemIconDisplay()
    icon.LevelVisible = false
    d:Release()
    return d.RowId, d.Level, ItemDisplay.GetItemName(12000), own.RowId, icon.LevelVisible
  )", "=displays");
  ASSERT_EQ(r.size(), 5u);
  // The script reads these after d:Release(), so releasing drops the instance but keeps the row
  // and level, 12 and 3.
  EXPECT_EQ(r[0].AsInteger(), 12);
  EXPECT_EQ(r[1].AsInteger(), 3);
  EXPECT_EQ(r[2].AsString(), "text77");
  // own was constructed directly, without a parent or a load, and SetPair still records its
  // values.
  EXPECT_EQ(r[3].AsInteger(), 30);
  EXPECT_FALSE(r[4].AsBoolean());
}

TEST_F(ItemDisplayTest, SlotsShowScriptIconsAndSignedCounts) {
  auto icon = std::dynamic_pointer_cast<ScriptIconSlot>(ItemDisplay::Create(ItemDisplay::kIconSlotKind, parent->transform(), true));
  ASSERT_TRUE(icon && icon->PrimaryIcon && icon->SecondaryIcon);
  icon->SetPair(20, 0);  // the scripts give an icon but no second one
  EXPECT_TRUE(icon->PrimaryIcon->enabled());
  EXPECT_EQ(icon->PrimaryIcon->sprite()->name(), "hat");
  EXPECT_FALSE(icon->SecondaryIcon->enabled());
  // Taken after the first pair, to show that a second pair adds to the holder and that Release
  // then empties it.
  const int held = icon->Holder->Count();
  EXPECT_GE(held, 1);
  icon->SetPair(12, 0);
  EXPECT_GT(icon->Holder->Count(), held) << "earlier sprites stay loaded until the release";
  icon->Release();
  EXPECT_EQ(icon->Holder->Count(), 0);
  EXPECT_FALSE(icon->PrimaryIcon);

  auto count = std::dynamic_pointer_cast<CountLabelSlot>(ItemDisplay::Create(ItemDisplay::kCountSlotKind, parent->transform(), true));
  ASSERT_TRUE(count && count->CountText());
  count->SetPair(12, -5);
  // The second number of the pair is the count, and it is shown with its sign.
  EXPECT_EQ(count->CountText()->text(), "-5");
  count->Release();
  EXPECT_FALSE(count->CountText());
  count->SetPair(12, 7);  // released: nothing to show on

  lua_State* L = LuaHost::GetInstance().State();
  OpenDisplayBinding(L);
  LuaArgs r = LuaHost::GetInstance().DoString(R"(
    local a, b = ScriptIconSlot(), CountLabelSlot()
    b:SetPair(1, 3)
    return a.RowId, b.Level
  )", "=slots");
  ASSERT_EQ(r.size(), 2u);
  // No pair was set on this slot, so its row is still 0, while the other slot keeps the 3 it was
  // given without having an instance.
  EXPECT_EQ(r[0].AsInteger(), 0);
  EXPECT_EQ(r[1].AsInteger(), 3);
}

}  // namespace
}  // namespace kestrel::script
