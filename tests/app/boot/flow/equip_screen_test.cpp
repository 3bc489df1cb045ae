// The sample lobby's equip screen, on the real client with the sample scripts
// and prefabs: the server's new items mark its red dots until the player has
// scrolled to them, and the item it picks goes into the character's loadout.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "AppContextFixture.h"
#include "app/reddot/RedDotTrackers.h"
#include "core/EventMessenger.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "net/lobby/lobby.gen.h"
#include "script/reddot/RedDotTree.h"
#include "session/LoadoutManager.h"
#include "session/PlayerData.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/LanguageManager.h"
#include "ui/UIRoot.h"

namespace kestrel::app {
namespace {

using testing::AppContextTest;

void List(int kind, std::vector<int64_t> entries) {
  net::Lobby114Response m;
  m.SetField1(kind);
  m.SetField2(std::move(entries));
  EventMessenger::Broadcast<net::TaggedMessage*>(NewItemTracker::kListTag, &m);
}

TEST_F(AppContextTest, TheSampleEquipScreenMarksTheServersNewItemsUntilSeenAndSavesThePick) {
  BootSampleScripts();
  engine::Debug::SetFilterLogType(engine::LogType::Log);  // the scripts' notices
  kestrel::testing::TempDir dir;
  NewItemTracker& items = NewItemTracker::GetInstance();
  // This test's own seen-items file, read afresh.
  items.Release();
  items.SetSavePath((dir.path() / "seen.bin").string());
  items.Init();
  script::RedDotTree& tree = script::RedDotTree::GetInstance();
  auto count = [&] {
    const script::RedDotNode* node = tree.Find(NewItemTracker::kNewPaths[0]);
    return node ? node->GetState().Count : -1;
  };
  kestrel::testing::LogCapture log;
  session::PlayerData& player = session::PlayerData::GetInstance();
  player.SetCharacterIds({1});
  player.SetPlayerId(1001);
  Frame(0.02);
  engine::Ref<engine::Transform> layer = ui::UIRoot::GetInstance()->GetLayerRoot(2);
  ASSERT_TRUE(layer);
  engine::Ref<engine::Transform> screen = layer->Find("LoadoutView");
  ASSERT_TRUE(screen) << log.Dump();
  engine::Ref<engine::GameObject> dot = screen->Find("Tab/NewDot")->gameObject();
  EXPECT_EQ(count(), 0);
  EXPECT_FALSE(dot->activeSelf()) << "nothing new yet";

  // A list of another kind is not the new items'; then the server names two catalogue entries.
  List(7, {3, 5});
  EXPECT_EQ(count(), 0);
  List(NewItemTracker::kListKind, {3, 5});
  EXPECT_EQ(count(), 2);
  EXPECT_TRUE(dot->activeSelf());
  EXPECT_EQ(screen->Find("Tab/NewDot/Count")->gameObject()->GetComponent<engine::Text>()->text(), "2");

  for (int i = 0; i < 80 && layer->Find("LoadoutView"); ++i) Frame(0.02);
  EXPECT_FALSE(layer->Find("LoadoutView")) << "the player is done with the screen\n" << log.Dump();
  // The names as the loaded language gives them.
  const std::string shotgun = ui::LanguageManager::GetInstance().GetText(55004);
  const std::string drone = ui::LanguageManager::GetInstance().GetText(55030);
  for (const std::string& line :
       {std::string("scripts: the equip screen's red dot shows 2 new items (its count reads 2, the marker shown)"),
        std::string("scripts: the items tab's dot for Items.New.Type1 is hidden (1 new of its kind, giving way to the count)"),
        // The flag marks: the gadgets tab's follows the new drone, the attachment button's is the scripts' own.
        std::string("scripts: the gadgets tab's flag for Items.New.Type3 is shown (1 new), the attachment's mark shown"),
        std::string("scripts: the equip screen's preview shows item 10010 (view 1, preview kind 2)"),
        std::string("its button's icon shown, its sub-icon hidden, its mark hidden"),
        "scripts: the equip screen's red dot cleared once the new items were seen (" + shotgun + ", " + drone +
            "); the marker is hidden",
        "scripts: the equip screen put " + shotgun +
            " (level 2, 5 stars shown) into character 1's first slot; the saved loadout holds 1004, ",
        "scripts: below the slot the item's view reads '" + shotgun +
            "', 'Lv.2' (its icon slot loaded); beside it 1 loadout(s) carry it",
        std::string("scripts: the gadgets tab's flag is hidden (Items.New.Type3 clear)"),
        // The muzzle goes on and comes off again: the slot's variant follows.
        "scripts: the equip screen fitted the muzzle: character 1's first slot holds " + shotgun + " with variant 3602",
        "scripts: the equip screen took off the muzzle: character 1's first slot holds " + shotgun + " with variant 0",
        std::string("scripts: the equip screen closed (LoadoutView destroyed)")})
    EXPECT_EQ(log.Count(line), 1u) << line << "\n" << log.Dump();
  EXPECT_EQ(count(), 0);
  std::shared_ptr<session::CharacterLoadout> loadout = session::LoadoutManager::GetInstance().GetOrCreate(1);
  ASSERT_TRUE(loadout);
  EXPECT_EQ(loadout->slotOne, 1004);

  // What the player saw is kept for it: read back, nothing of it is new again.
  items.Release();
  items.Init();
  EXPECT_TRUE(items.IsSeen(1004));
  EXPECT_TRUE(items.IsSeen(1030));
  EXPECT_FALSE(items.IsSeen(1001));
  List(NewItemTracker::kListKind, {3, 5, 6});
  EXPECT_EQ(count(), 1) << "only the viewer is new";
  for (const char* what : {"model preview", "_controller", "item display", "item view", "red dot", "ScriptEventRelay", "scripts", "Tick"})
    EXPECT_EQ(log.Count(engine::LogType::Error, what) + log.Count(engine::LogType::Exception, what), 0u)
        << what << "\n" << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "prefab asset"), 0u) << log.Dump();
  items.Release();
  items.SetSavePath("");
  session::LoadoutManager::GetInstance().Clear();
  player.SetCharacterIds({});
}

}  // namespace
}  // namespace kestrel::app
