// What the config preloader asks for, over the packed sample tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "platform/SoundEngine.h"
#include "session/PreloadList.h"
#include "support/LogCapture.h"

namespace kestrel::session {
namespace {

using config::ConfigTables;
using P = ConfigAssetPreloader;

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
  P::PreloadTimedOperation(list, 0);
  P::PreloadTimedOperation(list, 2);  // icon "open", second asset "fx/open"
  P::PreloadTimedOperation(list, 1);  // icon only
  EXPECT_EQ(Requests(list), (std::vector<std::string>{"icon icons/operations/open", "object operations/fx/open",
                                                      "icon icons/operations/pick_up"}));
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
  const std::vector<std::string> expected{
      "icon icons/operations/pick_up",  // column 33
      "icon icons/operations/open",     // column 36
      "object operations/fx/open",
      "icon icons/operations/jump",  // column 40
      "icon icons/items/icon_rifle",
      "object models/rifle/start",
      "object models/rifle/start_fv",
      "object models/rifle/a",
      "asset-b models/rifle/b",
      "object models/items/rifle",
      "material materials/rifle_body",
      "material materials/rifle_trim",
      "tool models/tools/rifle",
      "bank weapons",
      "bank rifle",
  };
  EXPECT_EQ(Requests(list), expected);
  P::PreloadEquipment(list, 1003, 0);  // its bank names are in the list already
  EXPECT_EQ(Requests(list).back(), "object models/items/pistol");

  PreloadList none;
  P::PreloadEquipment(none, 0, 0);
  kestrel::testing::LogCapture log;
  P::PreloadEquipment(none, 4040, 0);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(log.Count(engine::LogType::Error, "equipment 4040"), 1u) << log.Dump();
}

TEST_F(ConfigPreload, BanksLoadIntoTheSoundEngine) {
  auto standIn = std::make_shared<platform::SoundEngineStandIn>();
  platform::SoundEngine::Install(standIn);
  PreloadList list;
  P::RequestBank("weapons", list);
  P::RequestBank("weapons", list);
  P::RequestBank("", list);
  ASSERT_EQ(list.GetCount(), 1);
  list.LoadPending();
  EXPECT_EQ(standIn->banks(), (std::vector<std::string>{"weapons"}));
  EXPECT_FLOAT_EQ(list.GetProgress(), 1.0f);
}

}  // namespace
}  // namespace kestrel::session
