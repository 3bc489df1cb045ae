/*
 * Drives a slot model through id changes against packed tables and a fake source of built-in
 * sprites, then looks at its value, icon and events. The source records each path it is asked for,
 * and the resource manager's entries give the reference counts, so the tests can tell a repeated
 * load from a kept icon. Tables and source must be in place before a model is built, because the
 * constructor already binds a row and loads its icon.
 */
#include <memory>
#include <string>
#include <vector>

#include "app/panels/OperationSlotModel.h"
#include "app/resources/AssetLoader.h"
#include "app/resources/ResourceFixture.h"
#include "config/ConfigTables.h"
#include "config/tables/operation_tables.gen.h"
#include "engine/ui/Graphic.h"

namespace kestrel::testing {
namespace {

using app::AssetType;
using app::OperationSlotModel;
using engine::Object;
using engine::Ref;

// Sample rows: 1 "pick_up" and 2 "open" (availability 1, icons), 200 (no icon, availability 0).
class OperationSlotModelTest : public ResourceFixture {
 protected:
  void SetUp() override {
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
    ASSERT_NE(config::ConfigTables::GetTimedOperationTable(), nullptr);
    WriteManifest({});
    WriteIndex({});
    for (const char* name : {"pick_up", "open"})
      sprites_.push_back(std::make_shared<engine::Sprite>(name));
    // The path is recorded before any check, so reads_ also counts requests that end in null. A
    // sprite is found only when the path is exactly the icon folder followed by its name.
    app::BuiltinResources::SetSource([this](const std::string& path, const AssetType& type) -> Ref<Object> {
      reads_.push_back(path);
      if (type.name() != "Sprite") return nullptr;
      for (auto& s : sprites_)
        if (path == std::string(OperationSlotModel::kIconFolder) + s->name()) return Ref<Object>(s.get());
      return nullptr;
    });
    StartModules();
  }
  void TearDown() override {
    // The source captures this fixture, so it has to be removed before the fixture is destroyed.
    app::BuiltinResources::SetSource(nullptr);
    config::ConfigTables::Clear();
  }
  Ref<Object> Sprite(int i) { return Ref<Object>(sprites_[i].get()); }
  // Gives -1 when the manager has no entry, which keeps "not loaded" apart from "loaded, but with
  // no references left" (0).
  int Refs(const std::string& name) {
    const auto* e = rm().FindEntry(std::string(OperationSlotModel::kIconFolder) + name, AssetType::Named("Sprite"));
    return e ? e->RefCount : -1;
  }

  // Keeps the sprites alive for the whole test, as the source makes its references from raw
  // pointers. Index 0 is "pick_up", index 1 "open".
  std::vector<std::shared_ptr<engine::Sprite>> sprites_;
  std::vector<std::string> reads_;
};

TEST_F(OperationSlotModelTest, BindsRowValueAndIconAndIgnoresTheSameId) {
  OperationSlotModel m(2);
  EXPECT_EQ(m.id(), 2);
  ASSERT_NE(m.row(), nullptr);
  EXPECT_EQ(m.row()->GetId(), 2);
  EXPECT_EQ(m.value(), 1);
  EXPECT_TRUE(m.HasValue());
  EXPECT_EQ(m.asset(), Sprite(1));
  EXPECT_EQ(Refs("open"), 1);

  m.SetId(2);
  EXPECT_EQ(reads_.size(), 1u) << "the current id loads nothing again";
  EXPECT_EQ(Refs("open"), 1);

  m.SetId(200);
  EXPECT_EQ(m.value(), 0);
  EXPECT_FALSE(m.asset()) << "a row without an icon path has no asset";
  // Still one read: the empty icon path never gets as far as the source.
  EXPECT_EQ(reads_.size(), 1u);
  EXPECT_EQ(log_.Errors(), 0u) << log_.Dump();
}

TEST_F(OperationSlotModelTest, MissingRowIsLoggedOnceAndKeepsTheAsset) {
  OperationSlotModel m(1);
  ASSERT_EQ(m.asset(), Sprite(0));
  m.SetId(999);
  // The missing id still becomes the current one, so the repeat counts as unchanged and adds no
  // second error.
  m.SetId(999);
  EXPECT_EQ(m.id(), 999);
  EXPECT_EQ(m.row(), nullptr);
  EXPECT_EQ(m.asset(), Sprite(0));
  // The value, like the icon, is left over from row 1.
  EXPECT_EQ(m.value(), 1);
  EXPECT_EQ(log_.Count(engine::LogType::Error, "999"), 1u) << log_.Dump();
}

TEST_F(OperationSlotModelTest, ReleaseGivesBackEveryIconAndDropsListeners) {
  OperationSlotModel m(1);
  m.SetId(2);
  // Changing the id doesn't give the old icon back: both stay referenced until Release.
  EXPECT_EQ(Refs("pick_up"), 1);
  EXPECT_EQ(Refs("open"), 1);
  int events = 0;
  m.notified.AddListener([&] { ++events; });
  m.stateThree.AddListener([&] { events += 10; });
  m.stateTwo.AddListener([&] { events += 100; });
  m.Notify();
  m.SetStateThree();
  EXPECT_EQ(m.value(), 3);
  m.SetStateTwo();
  EXPECT_EQ(m.value(), 2);
  // Each listener adds its own power of ten, so 1 + 10 + 100 = 111 proves that each event fired
  // exactly once. A double call or a mixed-up event would give another sum.
  EXPECT_EQ(events, 111);

  m.Release();
  EXPECT_EQ(Refs("pick_up"), 0);
  EXPECT_EQ(Refs("open"), 0);
  EXPECT_FALSE(m.HasHolder());
  m.Notify();
  m.SetStateThree();
  EXPECT_EQ(events, 111) << "released events have no listeners";

  m.SetId(1);
  EXPECT_EQ(m.asset(), Sprite(0)) << "a load after release goes through a fresh holder";
  EXPECT_EQ(Refs("pick_up"), 1);
}

}  // namespace
}  // namespace kestrel::testing
