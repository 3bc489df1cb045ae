// The battle prefab's (motion state, variant) to widget table, from a prefab file.
#include <gtest/gtest.h>

#include "engine/SerializedAsset.h"
#include "support/LogCapture.h"
#include "ui/UiTestBase.h"
#include "ui/battle/BattleCheck.h"
#include "ui/battle/StateWidgetMap.h"

namespace kestrel::ui::testing {
namespace {

// Registers the StateWidgetMap component type before a test body runs, because the prefab names
// the component by that type string and has to find it when instantiated.
class StateWidgets : public UiTestBase {
 protected:
  StateWidgets() { StateWidgetMap::Register(); }
};

// The entries expand to one key per state: (1, 0) and (2, 0) give Stand, and (2, 1) gives Crouch.
// The third entry repeats (1, 0), so it adds no key, logs one duplicate error and leaves Stand in
// place.
TEST_F(StateWidgets, APrefabsEntriesBecomeTheMapAndTheFirstWidgetOfAKeyWins) {
  kestrel::testing::LogCapture log;
  auto asset = engine::SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Hud",
      "components": [{"type": "StateWidgetMap", "fields": {"entries": [
        {"states": [1, 2], "variant": 0, "widget": "Stand"},
        {"states": [2], "variant": 1, "widget": "Crouch"},
        {"states": [1], "variant": 0, "widget": "Crouch"}]}}],
      "children": [{"name": "Stand"}, {"name": "Crouch"}]}})",
                                              "hud.prefab");
  ASSERT_NE(asset, nullptr);
  auto roots = asset->Instantiate(canvas->transform());
  ASSERT_EQ(roots.size(), 1u);
  auto map = roots[0]->GetComponent<StateWidgetMap>();
  ASSERT_TRUE(map);
  ASSERT_EQ(map->entries.size(), 3u);
  Frame();  // Start builds the map
  auto stand = roots[0]->transform()->Find("Stand");
  auto crouch = roots[0]->transform()->Find("Crouch");
  EXPECT_EQ(map->GetMap().size(), 3u);
  EXPECT_EQ(map->Find(1, 0), stand);
  EXPECT_EQ(map->Find(2, 0), stand);
  EXPECT_EQ(map->Find(2, 1), crouch) << "one state with two variants lands twice";
  // A key that no entry names yields an empty reference, not a default widget.
  EXPECT_FALSE(map->Find(3, 0));
  EXPECT_EQ(log.Count(engine::LogType::Error, StateWidgetMap::kDuplicate), 1u) << log.Dump();

  // Build starts from an empty map, so the three keys of the first build do not survive once the
  // entries are gone.
  map->entries.clear();
  map->Build();
  EXPECT_TRUE(map->GetMap().empty());
}

TEST(BattleCheckTest, NoBattleIsRunningOutsideOne) { EXPECT_FALSE(BattleCheck::IsRunning()); }

}  // namespace
}  // namespace kestrel::ui::testing
