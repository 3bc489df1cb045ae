// The item model over the packed samples: the view it talks to, visibility,
// the main row's values, the animation sets of item pairs and the held
// animation, and preparing the item's assets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "config/tables/item_tables.gen.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "platform/SoundIds.h"
#include "render/ModelLoader.h"
#include "session/AssetPath.h"
#include "session/AssetProvider.h"
#include "settings/ToolAssets.h"
#include "ServedClips.h"
#include "StandInRows.h"
#include "support/AssetTableSource.h"
#include "session/PreloadList.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

// A presentation that records what the item told it.
struct RecordingView final : engine::Component, IItemView {
  // Compared as a whole vector later, so a repeated, dropped or reordered call fails the test, not
  // just an absent one.
  std::vector<std::string> calls;
  // Zero stands for no sound of the view's own: the item then falls back to its default event id.
  // A test sets 77 to see the view's id win.
  uint32_t soundA = 0;
  void OnAttached(Equipment&) override { calls.push_back("attached"); }
  void OnDetached() override { calls.push_back("detached"); }
  void RefreshVisibility() override { calls.push_back("visibility"); }
  void OnOwnerChanged(Character* previous) override {
    calls.push_back(previous ? "owner from someone" : "owner from none");
  }
  void ReleaseModel() override { calls.push_back("release"); }
  uint32_t GetSoundIdA() const override { return soundA; }
};

class EquipmentModel : public ::testing::Test, public testing::ServedClips {
 protected:
  // gtest builds a new fixture object for each test, so this scope opens before the body and
  // closes after it. The animation-set test replaces table rows and relies on that instead of
  // putting them back.
  config::testing::ScopedSampleTables tables;
};

// Calls each setter twice with the same value and expects one notification for the two, so the
// setters must compare with the current value before telling the view.
TEST_F(EquipmentModel, TheViewHearsAttachOwnerAndVisibilityChangesOnce) {
  Character owner;
  Equipment item(10010, nullptr);
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("view");
  auto view = go->AddComponent<RecordingView>();
  item.SetView(engine::Ref<engine::Object>(view.get()));
  item.SetView(engine::Ref<engine::Object>(view.get()));
  EXPECT_EQ(item.GetView(), view.get());

  EXPECT_FALSE(item.IsVisible()) << "no wish yet";
  item.SetVisible(true);
  item.SetVisible(true);
  EXPECT_TRUE(item.IsVisible()) << "without an owner the wish alone";
  item.SetOwner(&owner);
  item.SetOwner(&owner);
  // Once there is an owner, the wish is still true but the result follows the owner's flag B.
  EXPECT_EQ(item.IsVisible(), owner.GetFlagB());

  EXPECT_EQ(item.GetSoundIdA(), platform::SoundEventIds::Get(1)) << "the view gives none";
  view->soundA = 77;
  EXPECT_EQ(item.GetSoundIdA(), 77u);
  // Release comes before the view is taken off, since the release call has to reach a view that is
  // still attached. The recorded order ends in "release", "detached".
  item.ReleaseView();
  item.SetView({});
  // Five entries for eight calls: the second SetView, SetVisible and SetOwner add nothing.
  EXPECT_EQ(view->calls,
            (std::vector<std::string>{"attached", "visibility", "owner from none", "release", "detached"}));
  item.SetOwner(nullptr);
  engine::Object::DestroyImmediate(engine::Ref<engine::Object>(go.get()));
}

TEST_F(EquipmentModel, MainRowValuesKindSoundsAndScales) {
  Character owner;
  Equipment rifle(10010, &owner);
  EXPECT_TRUE(rifle.IsUseModeOne());
  // The second argument picks the value pair: for the same row 0 gives (0.4, 1.0) and 1 gives
  // (0.25, 1.0).
  EXPECT_EQ(rifle.GetSpreadPairA(nullptr, 0), engine::Vector2(0.4f, 1.0f));
  EXPECT_EQ(rifle.GetSpreadPairA(nullptr, 1), engine::Vector2(0.25f, 1.0f));
  EXPECT_EQ(rifle.GetSpreadPairB(nullptr, 1), engine::Vector2(0.3f, 1.0f));
  EXPECT_EQ(EquipmentRowUtil::GetEquipmentColumn11(rifle.GetConfig()), 1);
  EXPECT_THROW(EquipmentRowUtil::GetLoadoutKind(nullptr), std::logic_error);

  // Kinds 0 to 2 index the sound table directly. The next value, 3, is past its end and must throw
  // rather than read on.
  for (int32_t kind : {0, 1, 2}) EXPECT_EQ(Equipment::GetKindSoundId(kind), Equipment::kKindSoundIds[kind]);
  try {
    Equipment::GetKindSoundId(3);
    ADD_FAILURE() << "kind 3 has no sound";
  } catch (const std::out_of_range& e) {
    // The message has to end with the rejected kind, so the log of a bad row shows which value it
    // held.
    EXPECT_EQ(std::string(e.what()).back(), '3');
  }

  EXPECT_FLOAT_EQ(rifle.GetEffectiveScale(), 1.0f) << "no bound item";
  Equipment grenade(10020, &owner);  // loadout kind 0: binds nothing
  EXPECT_EQ(owner.GetLastLoadoutEquipment(), nullptr);
  EXPECT_FLOAT_EQ(rifle.GetEffectiveScale(), 1.0f) << "still no bound item";
  // Declared before the item built on its row, so it is destroyed after that item.
  testing::StandInRows rows;
  ASSERT_NE(rows.Add(1002, 1090, 90, 1), nullptr);
  Equipment standIn(10900, &owner);  // the grenade's row as loadout kind 1: the bound item, half scale
  ASSERT_EQ(owner.GetLastLoadoutEquipment(), &standIn);
  // The rifle's own scale 1.0 times the bound item's 0.5 gives 0.5.
  EXPECT_FLOAT_EQ(rifle.GetEffectiveScale(), 0.5f) << "own times the bound item's";
  Equipment shotgun(10040, &owner);
  owner.SetActiveEquipment(&shotgun);
  // An item in use replaces the bound item in the product: 1.0 * 1.2 = 1.2, where counting both
  // would give 0.6.
  EXPECT_FLOAT_EQ(rifle.GetEffectiveScale(), 1.2f) << "the item in use's";
  owner.SetActiveEquipment(nullptr);
  EXPECT_THROW(Equipment(10010, nullptr).GetAimOffset(), std::logic_error);
}

// A set belongs to a pair of two different items, the starting one and the one in use. The rifle
// in both places has none.
TEST_F(EquipmentModel, AnimationSetsArePerItemPairAndLoadedOnce) {
  Character owner;
  Equipment rifle(10010, &owner);
  Equipment grenade(10020, &owner);
  Equipment pistol(10030, &owner);
  owner.SelectEquipmentById(rifle.GetSlotId());
  owner.SetActiveEquipment(&rifle);
  EXPECT_EQ(rifle.GetAnimationSet(), nullptr) << "the starting item in use";

  // Served before the first lookup of the pair, because that lookup does the loading.
  auto base = Clip("pair/d");
  owner.SetActiveEquipment(&grenade);
  const AnimationSet* set = rifle.GetAnimationSet();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->baseAnimation.get(), base.get());
  // Read after the first lookup, so a load made by the repeated calls below would raise the count
  // and show.
  const int loads = assets->loads;
  EXPECT_EQ(rifle.GetAnimationSet(), set);
  EXPECT_EQ(grenade.GetAnimationSet(), set) << "the item in use asks the starting item";
  EXPECT_EQ(assets->loads, loads) << "kept, nothing loaded again";
  EXPECT_EQ(rifle.GetBaseAnimation().get(), base.get());
  EXPECT_EQ(pistol.GetAnimationSet(), nullptr) << "neither starting nor in use";

  // No row for the pair: looked up again on the next call.
  owner.SetActiveEquipment(&pistol);
  // The null result must not be cached: the same call has to find the row added below.
  EXPECT_EQ(rifle.GetAnimationSet(), nullptr);
  auto table = config::ConfigTables::GetConfigTable27();
  // Works on a copy of the rows and hands it back whole with SetRows. The copied row keeps its
  // other columns, so it names a set that is known to load.
  std::vector<config::ConfigRow27> rows = table->Rows();
  config::ConfigRow27 added = rows[1];
  added.SetColumn1(1003);
  // Goes in at index 2, directly behind the row it was copied from, rather than at the end.
  rows.insert(rows.begin() + 2, added);
  table->SetRows(rows);
  EXPECT_NE(rifle.GetAnimationSet(), nullptr);
}

TEST_F(EquipmentModel, TheHeldAnimationFollowsTheItemsPlaceAndTheView) {
  Character owner;  // no view: first person
  Equipment rifle(10010, &owner);
  Equipment grenade(10020, &owner);
  auto start = Clip("rifle/start");
  auto startFirst = Clip("rifle/start_fv");
  {
    // Prepare logs an error for an animation that is not served, and this test serves just two of
    // the rifle's; the capture takes those lines.
    kestrel::testing::LogCapture quiet;
    rifle.Prepare();
  }
  EXPECT_EQ(rifle.GetAnimation27().get(), start.get());
  EXPECT_EQ(rifle.GetHeldAnimation(), nullptr) << "neither starting nor in use: column 30, empty";
  owner.SelectEquipmentById(rifle.GetSlotId());
  EXPECT_EQ(rifle.GetHeldAnimation().get(), startFirst.get()) << "nothing in use: column 28 in first person";

  // Here the grenade is the starting item and the rifle is in use, the reverse of the pair in the
  // animation-set test. The order of the two ids selects a different row.
  auto usedFirst = Clip("pair/e_used_first");
  owner.SelectEquipmentById(grenade.GetSlotId());
  owner.SetActiveEquipment(&rifle);  // the pair (1002, 1001)
  EXPECT_EQ(rifle.GetHeldAnimation().get(), usedFirst.get()) << "the in-use pair's first-person animation";
  EXPECT_EQ(grenade.GetHeldAnimation(), nullptr) << "the starting pair is empty in that row";
  owner.SetActiveEquipment(nullptr);
}

// Serves one clip of the rifle's and expects one error per absent path, with the load of the
// served clip unaffected.
TEST_F(EquipmentModel, PreparingLogsMissingAnimationsAndGoesOn) {
  Character owner;
  Equipment rifle(10010, &owner);
  Clip("rifle/start");
  kestrel::testing::LogCapture log;
  rifle.Prepare();
  EXPECT_EQ(log.Count(engine::LogType::Error, "rifle/a"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "rifle/start_fv"), 1u);
  EXPECT_NE(rifle.GetAnimation27(), nullptr) << "the assets after a missing one still load";
}

// An item kind that records the model components it is handed.
struct ModelItem final : Equipment {
  using Equipment::Equipment;
  // Keeps the raw pointer for an identity check and takes no ownership; the model object must
  // still be alive when the test compares.
  void OnModelCreated(engine::Ref<engine::Object> component) override { models.push_back(component.get()); }
  std::vector<engine::Object*> models;
};

TEST_F(EquipmentModel, PreparingGivesTheModelsRenderersTheirPartsByAnchor) {
  using Materials = std::vector<engine::Ref<engine::Material>>;
  engine::Ref<engine::GameObject> model = engine::GameObject::Create("rifle");
  auto view = model->AddComponent<RecordingView>();
  // Builds a child of the model with a renderer of two empty material slots. An untouched renderer
  // therefore reads back as two empty references, which is what the grip check expects.
  auto part = [&](const char* name) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
    go->transform()->SetParent(model->transform(), false);
    auto renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterials(Materials(2));
    return renderer;
  };
  auto body = part("body");
  auto grip = part("grip");
  auto material = [&](const std::string& name) {
    engine::Ref<engine::Material> m = engine::Material::Create(engine::Ref<engine::Shader>());
    // Stored under the preloader's folder plus the bare name, since the parts string holds names
    // without a folder.
    assets->assets[std::string(session::ConfigAssetPreloader::kMaterialFolder) + name] = engine::Ref<engine::Object>(m.get());
    return m;
  };
  auto trimBody = material("rifle_body");
  auto trim = material("rifle_trim");
  std::string asked;
  // The instantiator is static and this lambda refers to locals of the test, so it is reset right
  // after Prepare, before those locals go.
  render::ModelLoader::SetInstantiator([&](const std::string& path, int) {
    asked = path;
    return model;
  });
  Character owner;
  ModelItem rifle(10010, &owner);  // parts "body,rifle_body,rifle_trim" and "lone"
  {
    kestrel::testing::LogCapture quiet;
    rifle.Prepare();
  }
  render::ModelLoader::SetInstantiator(nullptr);
  EXPECT_EQ(asked, std::string(session::ConfigAssetPreloader::kModelFolder) + "items/rifle") << "where the preloader asks for it";
  // The first name in the entry is the anchor and the rest fill the slots in order: "rifle_body"
  // goes to slot 0 and "rifle_trim" to slot 1.
  EXPECT_EQ(body->sharedMaterials(), (Materials{trimBody, trim}));
  EXPECT_EQ(grip->sharedMaterials(), Materials(2)) << "not under the anchor; the one-piece entry is skipped";
  EXPECT_EQ(rifle.models, std::vector<engine::Object*>{view.get()}) << "the model's item view";
  engine::Object::DestroyImmediate(engine::Ref<engine::Object>(model.get()));
}

}  // namespace
}  // namespace kestrel::character
