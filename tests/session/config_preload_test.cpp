// What the config preloader asks for, over the packed sample tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/buff_tables.gen.h"
#include "config/SampleTables.h"
#include "platform/SoundEngine.h"
#include "session/PreloadList.h"
#include "support/LogCapture.h"

namespace kestrel::session {
namespace {

using config::ConfigTables;
using P = ConfigAssetPreloader;

// Every test starts from newly loaded sample tables, so one may edit rows without affecting the
// next. Most tests fill a PreloadList and compare it as text, which checks order and duplicates
// along with content.
class ConfigPreload : public ::testing::Test {
 protected:
  void SetUp() override {
    config::testing::LoadSampleTables();
  }
  void TearDown() override {
    ConfigTables::Clear();
    platform::SoundEngine::Install(nullptr);
  }
  // "Type path" of every request, in order.
  static std::vector<std::string> Requests(const PreloadList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) {
      const PreloadRequest& r = list.At(i);
      // Any type not named here prints as "object", including one nobody expected, so that word
      // means "none of the others" rather than one particular type.
      const char* kind = r.GetAssetType() == typeid(P::IconAsset)           ? "icon"
                         : r.GetAssetType() == typeid(P::MaterialAsset)     ? "material"
                         : r.GetAssetType() == typeid(P::PresentationAssetB) ? "asset-b"
                         : r.GetAssetType() == typeid(P::ToolConfigAsset)   ? "tool"
                         : r.GetAssetType() == typeid(SoundBankAsset)       ? "bank"
                                                                            : "object";
      out.push_back(std::string(kind) + " " + r.GetPath());
    }
    return out;
  }
};

TEST_F(ConfigPreload, TimedOperations) {
  PreloadList list;
  // Id 0 means no operation and adds nothing, which is why the expected list starts with the icon
  // of operation 2.
  P::PreloadTimedOperation(list, 0);
  P::PreloadTimedOperation(list, 2);  // icon "open", second asset "fx/open"
  P::PreloadTimedOperation(list, 1);  // icon only
  EXPECT_EQ(Requests(list), (std::vector<std::string>{"icon icons/open", "object operations/fx/open",
                                                      "icon icons/pick_up"}));
  // Opened after the valid requests. An operation with an empty icon and an operation without a
  // row are each reported once by id, and neither adds to the three entries.
  kestrel::testing::LogCapture log;
  P::PreloadTimedOperation(list, 200);  // empty icon
  P::PreloadTimedOperation(list, 999);  // no row
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(log.Count(engine::LogType::Error, "200"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "999"), 1u) << log.Dump();
}

TEST_F(ConfigPreload, ItemModelAndMaterials) {
  PreloadList rifle;
  P::PreloadItem(rifle, 10010);  // per-renderer entries "body,rifle_body,rifle_trim" and "lone"
  // The entry "body,rifle_body,rifle_trim" gives a renderer name and then its materials. "lone"
  // has no material after the name, so it contributes nothing.
  EXPECT_EQ(Requests(rifle), (std::vector<std::string>{"object models/items/rifle", "material materials/rifle_body",
                                                       "material materials/rifle_trim"}))
      << "shared materials are not used while per-renderer entries exist";
  PreloadList desert;
  P::PreloadItem(desert, 10011);
  EXPECT_EQ(Requests(desert),
            (std::vector<std::string>{"object models/items/rifle_desert", "material materials/desert"}));
  PreloadList hands;
  P::PreloadItem(hands, 30);
  EXPECT_EQ(hands.GetCount(), 0) << "no model, no materials";
  kestrel::testing::LogCapture log;
  P::PreloadItem(hands, 31);
  EXPECT_EQ(log.Count(engine::LogType::Error, "item 31"), 1u) << log.Dump();
}

TEST_F(ConfigPreload, EquipmentWithItsOperationsSideRowsAndBanks) {
  PreloadList list;
  P::PreloadEquipment(list, 1001, 0);  // default item 10010
  // Order matters in this comparison. Operations 1 and 2 bring the same assets as in the timed
  // operation test, and item 10010 the same model and two materials as in the item test. Anything
  // reached a second time keeps its first position, as the muzzle effects show.
  const std::vector<std::string> expected{
      "icon icons/pick_up",  // column 33
      "icon icons/open",     // column 36
      "object operations/fx/open",
      "icon icons/jump",  // column 40
      "icon icons/items/icon_rifle",
      "object models/rifle/start",
      "object models/rifle/start_fv",
      "object models/rifle/a",
      "asset-b models/rifle/b",
      "object models/items/rifle",
      "material materials/rifle_body",
      "material materials/rifle_trim",
      "tool models/tools/rifle",
      "object effects/fx/muzzle_high",  // sweep effects 40 to 43, then the weapon's (40, 41: listed already)
      "object effects/fx/muzzle_mid",
      "object effects/fx/muzzle_low",
      "object effects/fx/smoke",
      "object effects/fx/spark_high",
      "object effects/fx/spark",
      "object effects/fx/dust",
      "bank weapons",
      "bank rifle",
  };
  EXPECT_EQ(Requests(list), expected);
  // Added to the same list on purpose: with its banks listed already, the last new entry is the
  // item model and not a bank, as it was for the rifle.
  P::PreloadEquipment(list, 1003, 0);  // its bank names are in the list already
  EXPECT_EQ(Requests(list).back(), "object models/items/pistol");

  PreloadList none;
  // Id 0 stands for no equipment and adds nothing, whereas an unknown id such as 4040 also adds
  // nothing but logs an error.
  P::PreloadEquipment(none, 0, 0);
  kestrel::testing::LogCapture log;
  P::PreloadEquipment(none, 4040, 0);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(log.Count(engine::LogType::Error, "equipment 4040"), 1u) << log.Dump();
}

// For lists where only presence matters; it says nothing about position or repeats.
bool Has(const std::vector<std::string>& requests, const std::string& r) {
  return std::find(requests.begin(), requests.end(), r) != requests.end();
}

TEST_F(ConfigPreload, LinkedWeaponsVariantsAndEffects) {
  PreloadList linked;
  P::PreloadEquipment(linked, 1005, 0);
  auto r = Requests(linked);
  // Columns 11, 9, 10 as the first asset kind, 12 as the second, in that order.
  auto at = std::find(r.begin(), r.end(), "object models/linked/idle");
  ASSERT_NE(at, r.end());
  // Compares just the four entries that start at the idle model, so the rest of the weapon's
  // requests stay open. The order follows the columns as they are read, 11 before 9 and 10, and
  // not their numbers.
  EXPECT_EQ(std::vector<std::string>(at, at + 4),
            (std::vector<std::string>{"object models/linked/idle", "object models/linked/third",
                                      "object models/linked/first", "asset-b models/linked/idle_b"}));

  PreloadList variant;
  P::PreloadVariant(variant, 3501);
  EXPECT_EQ(Requests(variant), (std::vector<std::string>{"object parts/parts/sight_holo", "material materials/holo_a",
                                                         "material materials/holo_b"}));
  // An unknown variant leaves the three entries above as they are.
  P::PreloadVariant(variant, 9999);
  EXPECT_EQ(variant.GetCount(), 3);

  PreloadList effects;
  P::PreloadEffect(effects, 43);  // only its level-2 path
  // Effect 0 adds nothing, so the list below holds the dust effect alone.
  P::PreloadEffect(effects, 0);
  EXPECT_EQ(Requests(effects), (std::vector<std::string>{"object effects/fx/dust"}));
}

TEST_F(ConfigPreload, ThrownObjectsBuffsAndCharacterItems) {
  PreloadList grenade;
  // The loop below checks presence only, so these requests may come in any order among the others.
  P::PreloadEquipment(grenade, 1002, 0);  // its side row names object 301, its projectile row object 302
  auto r = Requests(grenade);
  for (const char* expected :
       {"object Prefabs/SceneObjects/objects/grenade", "icon icons/marker_grenade",
        "object Prefabs/SceneObjects/items/grenade", "icon icons/icons/grenade", "object effects/fx/smoke",
        "object Prefabs/SceneObjects/objects/crate"}) {
    EXPECT_TRUE(Has(r, expected)) << expected;
  }

  // A chain of buffs that names itself is walked once.
  auto buffs = ConfigTables::GetBuffTable();
  // A reference into the loaded table, so the setters change the very row that PreloadBuff reads
  // afterwards.
  config::BuffRow& shield = *buffs->GetRow(1);
  shield.SetEffectId(78);
  shield.SetEffectParam(1.9f);  // names buff 1 again (truncated)
  // A second way back to buff 1, besides the effect parameter whose 1.9 is cut to 1. Buff 2 comes
  // first, so the walk has to go on past one buff and still stop at the repeated one.
  shield.SetColumn22(config::IntArray{2, 1});
  PreloadList chain;
  kestrel::testing::LogCapture log;
  // Returning at all is what matters here: without a record of visited buffs, the walk would go
  // round from buff 1 to itself without end.
  P::PreloadBuff(chain, 1);
  P::PreloadBuff(chain, 77);
  EXPECT_EQ(log.Count(engine::LogType::Error, "no buff 77"), 1u) << log.Dump();

  PreloadList items;
  // One item leads to several weapons, through its own equipment and through the items it grants.
  // The shotgun's bank checked below is reached only by way of granted item 62 and its equipment
  // 1004.
  P::PreloadCharacterItem(items, 501);  // equipment 1002, grants 61 and 62 (equipment 1004)
  r = Requests(items);
  EXPECT_EQ(r.front(), "tool items/behaviours/mode_pack") << "a behaviour asset";
  EXPECT_TRUE(Has(r, "object models/items/grenade"));
  EXPECT_TRUE(Has(r, "bank rifle")) << "the shotgun of item 62";
  P::PreloadCharacterItem(items, 0);
  P::PreloadCharacterItem(items, 999);
  EXPECT_EQ(log.Count(engine::LogType::Error, "character item 999"), 1u) << log.Dump();
}

TEST_F(ConfigPreload, BanksLoadIntoTheSoundEngine) {
  auto standIn = std::make_shared<platform::SoundEngineStandIn>();
  platform::SoundEngine::Install(standIn);
  PreloadList list;
  P::RequestBank("weapons", list);
  P::RequestBank("weapons", list);
  P::RequestBank("", list);
  // Three requests leave one entry, since the repeated name is merged and the empty one skipped.
  ASSERT_EQ(list.GetCount(), 1);
  // RequestBank only lists the bank; the sound engine hears of it when the pending requests are
  // loaded.
  list.LoadPending();
  EXPECT_EQ(standIn->banks(), (std::vector<std::string>{"weapons"}));
  EXPECT_FLOAT_EQ(list.GetProgress(), 1.0f);
}

TEST_F(ConfigPreload, AppearancePartsAsTheCosmeticsResolveThem) {
  PreloadList list;
  // The second id replaces the first choice: 301 is a set made of parts 103 and 203, so part 102
  // leaves no trace in the expected list.
  const int32_t gold[] = {102, 301};  // the set after a part: parts 103 and 203
  P::PreloadAppearance(list, 1, gold);
  // Parts are handled one after the other, models ahead of materials, with the body complete
  // before the head begins. A material both parts use is listed under the body only.
  EXPECT_EQ(Requests(list), (std::vector<std::string>{
                                "object models/skins/rook_gold/body_fv",
                                "object models/skins/rook_gold/body",
                                "material materials/skins/gold_a2",
                                "material materials/skins/gold_a3",
                                "material materials/skins/gold_a1",
                                "object models/skins/rook_gold/head",
                                "material materials/skins/gold_b1",
                                "material materials/skins/gold_b3",  // gold_a2 is in the list already
                                "material materials/skins/gold_b2",
                            }));
  PreloadList plain;
  // An empty selection falls back to the character's default parts instead of requesting nothing.
  P::PreloadAppearance(plain, 1, {});
  EXPECT_EQ(Requests(plain), (std::vector<std::string>{
                                 "object models/skins/rook/battle_body",
                                 "material materials/skins/rook_body",
                                 "material materials/skins/rook_body_trim",
                                 "material materials/skins/rook_gear",
                                 "object models/skins/rook/battle_head",
                                 "material materials/skins/rook_head",
                             }))
      << "the default parts: the sample skin's battle models";
  kestrel::testing::LogCapture log;
  // The character is looked up by id, so a valid choice of parts does not help an unknown one: it
  // logs an error.
  P::PreloadAppearance(plain, 77, gold);
  EXPECT_EQ(log.Count(engine::LogType::Error, "character 77"), 1u) << log.Dump();
}

TEST_F(ConfigPreload, ScreenEffectMaterialsWithTrimmedPaths) {
  PreloadList list;
  P::PreloadScreenEffect(list, 2);  // " effects/hit_blur "
  P::PreloadScreenEffect(list, 2);
  P::PreloadScreenEffect(list, 8);  // a blank path
  kestrel::testing::LogCapture log;
  P::PreloadScreenEffect(list, 99);
  EXPECT_EQ(log.Count(engine::LogType::Error, "screen effect 99"), 1u) << log.Dump();
  // Three calls leave one entry: the path loses its surrounding blanks, the repeat is merged, and
  // a path of blanks alone counts as none.
  ASSERT_EQ(Requests(list), (std::vector<std::string>{"material effects/hit_blur"}));
  // The text form shows only type and path, so the cast is needed to reach the effect id that the
  // material request carries.
  const auto* request = dynamic_cast<const MaterialPreloadRequest*>(&list.At(0));
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->GetMaterialId(), 2);

  PreloadList haste;
  // Follows the link from a buff to a screen effect; only the last request is compared, as the
  // buff may ask for other assets first.
  P::PreloadBuff(haste, 2);  // its effect kind names screen effect 1
  EXPECT_EQ(Requests(haste).back(), "material effects/vignette");
}

TEST_F(ConfigPreload, MapBanksAndWeaponPictures) {
  PreloadList list;
  // Seeds the list so that map 11 meets a bank that is already there, which must neither repeat
  // nor move it.
  P::RequestBank("map_yard", list);  // the loading step's own list comes first
  P::PreloadMapBanks(list, 10);  // "map_depot" twice, "ambience_industrial"
  P::PreloadMapBanks(list, 11);  // "map_yard", already listed
  P::PreloadWeaponDisplay(list, 1001);  // "rifle_wide"
  P::PreloadWeaponDisplay(list, 1003);  // an empty picture
  P::PreloadWeaponDisplay(list, 20000);  // a weapon without a display row
  // Six calls end in four entries: the seed, two banks from map 10 and one picture. The repeated
  // banks, the empty picture and the weapon without a display row add nothing.
  EXPECT_EQ(Requests(list), (std::vector<std::string>{"bank map_yard", "bank map_depot", "bank ambience_industrial",
                                                      "icon ui/weapons/rifle_wide"}));
  kestrel::testing::LogCapture log;
  P::PreloadMapBanks(list, 99);
  EXPECT_EQ(log.Count(engine::LogType::Error, "map 99"), 1u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::session
