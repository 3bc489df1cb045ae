// Preview models built from config rows and lobby assets: items with their
// attachments and mount frames, single attachments, characters from a base
// skeleton and two skin parts, skin-set prefabs, weapons in hands and stages.
#include "ui/preview/PreviewModelFactory.h"
#include "ui/preview/PreviewViews.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/scene_object_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/AnimatorController.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/SkinnedMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "render/ModelLoader.h"
#include "session/AssetProvider.h"
#include "session/LobbyAssetProvider.h"
#include "settings/GameLayers.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"
#include "support/VectorNear.h"
#include "../UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using F = PreviewModelFactory;

// Compares by distance, under 0.0001 units, because rotated and scaled positions carry float
// rounding. Values that are only copied through are compared exactly with EXPECT_EQ instead.
bool Near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-4f; }
// For unit quaternions the dot product is the cosine of half the angle between them, so the limit
// of 0.99999 lets through a difference of about half a degree. The absolute value is needed
// because q and -q describe the same rotation.
bool Near(Quaternion a, Quaternion b) { return std::fabs(Quaternion::Dot(a, b)) > 1 - 1e-5f; }

// Fixture for tests that drive the factory through process-wide state: the asset source, the
// config tables, the settings singleton and the builder hooks. A test first fills the tables with
// ItemTables(), then stores templates with RifleModel(), Prefab() or Controller(), and only then
// calls the factory, which looks everything up by id and path. Because that state outlives a test,
// the constructor saves what tests edit and the destructor puts it back or clears it.
class PreviewModelFactoryTest : public UiTestBase {
 protected:
  // The body can already hand out `source`: member initializers run before it, although the member
  // is declared last.
  PreviewModelFactoryTest() {
    AttachmentPreviewEffect::Register();
    session::AssetProvider::GetInstance().SetSource(source);
    // The singleton is handed out as const, but tests must write display entries and attachment
    // preview values into it. The pointer does not own it.
    settings_ = &const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance());
    // Copies, not references, taken before a test can change anything; the destructor writes them
    // back so that one test's display entries do not place the next test's models.
    savedDisplay_ = settings_->WeaponDisplay.Entries;
    savedPreview_ = settings_->AttachmentPreview;
  }
  // Also clears the character, skin and skin-set tables, which only the derived fixture fills, so
  // that fixture needs no destructor of its own.
  ~PreviewModelFactoryTest() override {
    settings_->WeaponDisplay.Entries = savedDisplay_;
    settings_->AttachmentPreview = savedPreview_;
    render::ModelLoader::SetCharacterBuilder(nullptr);
    render::ModelLoader::SetStageBuilder(nullptr);
    // The hooks are static and InstallBuilders() fills them. One test expects the item hook to
    // build nothing before installation, which holds in any test order only if they are emptied
    // here.
    PreviewModelHooks::SetItemBuilder(nullptr);
    PreviewModelHooks::SetConfigBuilder(nullptr);
    session::LobbyAssetProvider::GetInstance().Release();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    config::ConfigTables::SetItemTable(nullptr);
    config::ConfigTables::SetEquipmentTable(nullptr);
    config::ConfigTables::SetConfigTable35(nullptr);
    config::ConfigTables::SetConfigTable36(nullptr);
    config::ConfigTables::SetConfigTable43(nullptr);
    config::ConfigTables::SetCharacterTable(nullptr);
    config::ConfigTables::SetSkinTable(nullptr);
    config::ConfigTables::SetSkinTableB(nullptr);
    config::ConfigTables::SetSkinSetTable(nullptr);
    EventMessenger::Cleanup();
  }

  /// A template object far from the models, stored at `path`.
  Ref<GameObject> Prefab(const std::string& path, const std::string& name) {
    Ref<GameObject> go = GameObject::Create(name);
    // The odd position is a probe. Tests expect roots at the origin and attached parts at local
    // zero, so a clone that merely kept its template's position would show up as 500 units off.
    go->transform()->SetPosition({500, 500, 500});
    source->assets[path] = go;
    return go;
  }
  // Parents without keeping the world position, then sets the local one, so `local` is measured
  // from the parent even though the templates stand at 500, 500, 500.
  static Ref<GameObject> Under(const std::string& name, const Ref<GameObject>& parent, Vector3 local = {}) {
    Ref<GameObject> go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(local);
    return go;
  }
  // The material has no shader, since tests only check which object ends up in a renderer slot, by
  // comparing references.
  Ref<engine::Material> Material(const std::string& path) {
    Ref<engine::Material> m = engine::Material::Create(Ref<engine::Shader>());
    source->assets[path] = m;
    return m;
  }
  Ref<engine::RuntimeAnimatorController> Controller(const std::string& path) {
    // The shared pointer in `controllers_` holds the controller for the whole test; the Ref stored
    // as the asset is made from the raw pointer.
    controllers_.push_back(engine::AnimatorController::Create(path));
    Ref<engine::RuntimeAnimatorController> c(controllers_.back().get());
    source->assets[path] = c;
    return c;
  }
  // Gives the renderer `slots` empty material slots. Starting from null lets a test tell a slot
  // the factory filled from one it left alone.
  static void AddRenderer(const Ref<GameObject>& go, size_t slots = 1) {
    go->AddComponent<engine::SkinnedMeshRenderer>()->SetSharedMaterials(std::vector<Ref<engine::Material>>(slots));
  }

  // ---- item tables: rifle 10 (equipment 1001) with a fixed sight; attachments by mount kind.
  void ItemTables(std::vector<int32_t> fixedAttachments = {}) {
    std::vector<config::ItemRow> items(2);
    items[0].SetId(10);
    items[0].SetEquipmentId(1001);
    // Paths in rows are relative: this one is found at "models/items/rifle", and a material name
    // such as "body_a" at "materials/body_a". Templates must be stored under the full path.
    items[0].SetColumn3("items/rifle");
    items[0].SetColumn4({"plain"});
    // Each entry is a renderer name followed by one material per slot, split at commas.
    // "Body,body_a,body_b" fills slots 0 and 1 of Body, while "Lonely" names a renderer and no
    // material, so its slot stays null.
    items[0].SetColumn5({"Body,body_a,body_b", "Lonely"});
    items[0].SetAttachmentVariants(config::IntArray(fixedAttachments));
    // The pistol has no materials and RifleModel() stores no template for it. A test that wants it
    // built must add "models/items/pistol" itself; otherwise it serves as the case of a row
    // without a model.
    items[1].SetId(20);
    items[1].SetEquipmentId(1002);
    items[1].SetColumn3("items/pistol");
    auto itemTable = std::make_shared<config::ItemTable>();
    itemTable->SetRows(std::move(items));
    config::ConfigTables::SetItemTable(itemTable);

    // id, mount kind, model
    const std::tuple<int, int, const char*> attachments[] = {
        {3500, 2, "parts/sight"}, {3501, 2, "parts/sight_b"}, {3510, 3, "parts/grip"},
        {3511, 3, "parts/grip_b"}, {3520, 4, "parts/light"},  {3530, 7, "parts/orphan"}};
    // The ids cover the cases by mount kind: 3500 and 3501 share kind 2, 3510 and 3511 share kind
    // 3, 3520 has a kind whose bone the rifle lacks, and 3530 has kind 7, for which the next table
    // holds no row.
    std::vector<config::ConfigRow35> rows;
    for (const auto& [id, kind, model] : attachments) {
      config::ConfigRow35 r;
      r.SetId(id);
      r.SetColumn2(kind);
      r.SetColumn3(model);
      r.SetColumn4({"lens"});
      rows.push_back(r);
    }
    auto attachmentTable = std::make_shared<config::ConfigTable35>();
    attachmentTable->SetRows(std::move(rows));
    config::ConfigTables::SetConfigTable35(attachmentTable);

    // mount kind, category, bone
    const std::tuple<int, int, const char*> kinds[] = {{2, 1, "SightMount"}, {3, 3, "UnderMount"}, {4, 1, "NoSuchBone"}};
    // The category is separate from the mount kind. Kind 3 is the one with category 3, whose
    // attachments hide the rifle's DefaultPart; kinds 2 and 4 share category 1 and leave it
    // visible.
    std::vector<config::ConfigRow36> kindRows;
    for (const auto& [id, category, bone] : kinds) {
      config::ConfigRow36 r;
      r.SetId(id);
      r.SetKind(category);
      r.SetAttachPointName(bone);
      kindRows.push_back(r);
    }
    auto kindTable = std::make_shared<config::ConfigTable36>();
    kindTable->SetRows(std::move(kindRows));
    config::ConfigTables::SetConfigTable36(kindTable);

    // Each equipment row names two controllers, one for the character holding the item and one for
    // the item's own Animator. Both are looked up below "models/", as in
    // "models/controllers/rifle_holder".
    std::vector<config::ConfigRow43> controllerRows(2);
    controllerRows[0].SetEquipmentId(1001);
    controllerRows[0].SetCharacterControllerPath("controllers/rifle_holder");
    controllerRows[0].SetItemControllerPath("controllers/rifle");
    controllerRows[1].SetEquipmentId(1002);
    controllerRows[1].SetCharacterControllerPath("controllers/pistol_holder");
    controllerRows[1].SetItemControllerPath("controllers/pistol");
    auto controllerTable = std::make_shared<config::ConfigTable43>();
    controllerTable->SetRows(std::move(controllerRows));
    config::ConfigTables::SetConfigTable43(controllerTable);

    std::vector<config::EquipmentRow> equipment(2);
    equipment[0].SetId(1001);
    // With kind 1 on the first item, the second held item gets its own controller; with 0 it gets
    // none. The pistol's row leaves the field at its default.
    equipment[0].SetLoadoutKind(1);
    equipment[1].SetId(1002);
    auto equipmentTable = std::make_shared<config::EquipmentTable>();
    equipmentTable->SetRows(std::move(equipment));
    config::ConfigTables::SetEquipmentTable(equipmentTable);
  }
  // Edits the installed rows in place, so ItemTables() must have run first. A rifle flag of 0 puts
  // the rifle in the left hand and drops the second item; with flags 1 and 0 the rifle goes to the
  // right hand and the pistol to the left.
  void SetHandFlags(int rifle, int pistol) {
    auto table = config::ConfigTables::GetEquipmentTable();
    table->GetRow(1001)->SetColumn45(rifle);
    table->GetRow(1002)->SetColumn45(pistol);
  }

  /// The rifle: a body renderer, a default part, a grip under a holder, mount bones
  /// (two of the three of kind 1), a collider, a rigid body, particles and a hidden renderer.
  void RifleModel() {
    // Instances are named after the template, so tests look for "Rifle(Clone)" below the preview
    // root.
    Ref<GameObject> rifle = Prefab("models/items/rifle", "Rifle");
    rifle->AddComponent<engine::Rigidbody>();
    rifle->AddComponent<engine::Animator>();
    AddRenderer(Under("Body", rifle), 2);
    AddRenderer(Under("Lonely", rifle));
    Under("DefaultPart", rifle);
    Under("Grip", rifle, {0, -0.1f, 0});
    // The two bones differ in both position and rotation on purpose: a frame that averages
    // positions can then be told from one that takes a single bone, and likewise for the
    // rotations.
    Ref<GameObject> a = Under("MuzzleMount_A", rifle, {0, 0, 1});
    a->transform()->SetLocalRotation(Quaternion::Euler(0, 10, 0));
    Ref<GameObject> c = Under("MuzzleMount_C", rifle, {0, 0.2f, 1});
    c->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 30));
    Under("SightMount", rifle, {0, 0.1f, 0.3f});
    // The collider sits on a child bone rather than on the root, so removing it requires a search
    // of the whole hierarchy.
    Under("UnderMount", rifle, {0, -0.1f, 0.5f})->AddComponent<engine::BoxCollider>();
    Under("Sparks", rifle)->AddComponent<engine::ParticleSystem>();
    // The name suffix is what matters here: the factory switches off the renderer of such an
    // object but leaves the object in place.
    AddRenderer(Under("Strap_PreviewHidden", rifle));
    for (const char* m : {"materials/body_a", "materials/body_b", "materials/plain", "materials/lens"}) Material(m);
    // No template is stored for "orphan", the model of attachment 3530. Each part has a Lens
    // renderer to be dressed from column 4 and an LODGroup that must be stripped.
    for (const char* part : {"sight", "sight_b", "grip", "grip_b", "light"}) {
      Ref<GameObject> p = Prefab(std::string("models/parts/") + part, part);
      AddRenderer(Under("Lens", p));
      p->AddComponent<engine::LODGroup>();
    }
  }

  settings::BattleSettings* settings_;
  std::vector<settings::WeaponDisplayEntry> savedDisplay_;
  settings::AttachmentPreviewGroup savedPreview_;
  std::vector<std::shared_ptr<engine::AnimatorController>> controllers_;
  // Stands in for the asset storage, as a map from full path to object. Tests add, edit and erase
  // entries directly, and also read it to get the object they expect to find on a model.
  std::shared_ptr<kestrel::testing::AssetTableSource> source = std::make_shared<kestrel::testing::AssetTableSource>();
};

// ---------------------------------------------------------------- items and attachments

TEST_F(PreviewModelFactoryTest, AnItemIsPlacedByItsDisplayEntryAndReportsItsMountFrames) {
  ItemTables();
  RifleModel();
  settings::WeaponDisplayEntry entry;
  entry.name = "Rifle";  // the grip's parent is "Rifle(Clone)"
  entry.gripPosition = {0, -0.2f, 0.1f};
  entry.gripRotation = Quaternion::Euler(5, 0, 0);
  entry.modelPosition = {1, 0, 0};
  entry.modelEuler = {0, 90, 0};
  entry.modelScale = {2, 2, 2};
  entry.mountOffsets[0] = {7, 8, 9};
  entry.firstPoint = {0.5f, 0, 0};
  // The entry is copied here, so it has to be complete by this line; later changes to the local
  // variable would not reach the factory.
  settings_->WeaponDisplay.Entries = {entry};
  // Only the item's controller is stored. No character is built in this test, so the holder's path
  // is not needed.
  Ref<engine::RuntimeAnimatorController> rifleController = Controller("models/controllers/rifle");

  ItemPreviewRecord record;
  // The null list means no attachments beyond the item's own, and the last argument asks for
  // visible markers at the mount frames.
  Ref<GameObject> root = F::CreateItemModel(10, record, nullptr, true);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name(), "Rifle(Clone)_Preview");
  EXPECT_EQ(root->transform()->position(), Vector3());
  Ref<Transform> item = root->transform()->Find("Rifle(Clone)");
  ASSERT_TRUE(item);
  EXPECT_TRUE(record.hasEntry);
  EXPECT_EQ(record.entry.firstPoint, Vector3(0.5f, 0, 0));
  // The display entry moves, turns and scales the item below the root, not the root itself, which
  // is why the root can stay at the origin.
  EXPECT_EQ(item->localPosition(), Vector3(1, 0, 0));
  EXPECT_TRUE(Near(item->localRotation(), Quaternion::Euler(0, 90, 0)));
  EXPECT_EQ(item->localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(item->Find("Grip")->localPosition(), entry.gripPosition);
  // Without an own controller the equipment row's item controller is used.
  EXPECT_EQ(item->GetComponent<engine::Animator>()->runtimeAnimatorController(), rifleController);

  // Kind 1: the mean of the two bones found, the rotation of the later one in set order.
  const Quaternion itemRotation = Quaternion::Euler(0, 90, 0);
  // Mean of (0, 0, 1) and (0, 0.2, 1). Scaled by 2 it is (0, 0.2, 2), the 90 degree turn about y
  // makes it (2, 0.2, 0), and the item's own position moves it to (3, 0.2, 0).
  const Vector3 meanLocal = Vector3(0, 0.1f, 1);
  const MountFrame& first = record.Frame(1);
  EXPECT_TRUE(Near(Vector3(first.matrix.GetColumn(3).x, first.matrix.GetColumn(3).y, first.matrix.GetColumn(3).z),
                   Vector3(1, 0, 0) + itemRotation * (meanLocal * 2)));
  // The rotation is not averaged: the 10 degree turn of MuzzleMount_A has no effect, and the 30
  // degrees of MuzzleMount_C are combined with the item's rotation.
  EXPECT_TRUE(Near(first.matrix.rotation(), itemRotation * Quaternion::Euler(0, 0, 30)));
  // Offsets are stored from index 0 and kinds count from 1, so kind 1 reads mountOffsets[0]. The
  // value is passed on as it is, without the item's scale or rotation.
  EXPECT_EQ(first.offset, Vector3(7, 8, 9));
  // An all-zero matrix means that no bone was found for the kind. It cannot be mistaken for a real
  // frame, since a placement matrix has a 1 in its last corner.
  EXPECT_FALSE(record.Frame(2).matrix == engine::Matrix4x4::zero());
  EXPECT_TRUE(record.Frame(4).matrix == engine::Matrix4x4::zero()) << "no side mount bone";
  EXPECT_TRUE(record.Frame(5).matrix == engine::Matrix4x4::zero());

  // One marker per kind that found bones: 1, 2 and 3.
  int markers = 0;
  // Markers are direct children of the root, next to the item, so the loop has to skip the item by
  // name.
  for (const Ref<Transform>& child : root->transform()->children()) {
    if (child->gameObject()->name() != F::kMarkerName) continue;
    ++markers;
    EXPECT_EQ(child->localScale(), Vector3(0.03f, 0.03f, 0.03f));
    EXPECT_TRUE(child->GetComponent<engine::SphereCollider>());
  }
  EXPECT_EQ(markers, 3);

  // Stripped and dressed.
  EXPECT_FALSE(item->GetComponent<engine::Rigidbody>());
  // Passing true includes inactive objects, so a component left on a hidden child would be found
  // too.
  EXPECT_FALSE(item->gameObject()->GetComponentInChildren<engine::BoxCollider>(true));
  EXPECT_FALSE(item->gameObject()->GetComponentInChildren<engine::ParticleSystem>(true));
  EXPECT_FALSE(item->Find("Strap_PreviewHidden")->GetComponent<engine::SkinnedMeshRenderer>()->enabled());
  const auto& body = item->Find("Body")->GetComponent<engine::SkinnedMeshRenderer>()->sharedMaterials();
  EXPECT_EQ(body[0], source->assets["materials/body_a"].As<engine::Material>());
  EXPECT_EQ(body[1], source->assets["materials/body_b"].As<engine::Material>());
  EXPECT_FALSE(item->Find("Lonely")->GetComponent<engine::SkinnedMeshRenderer>()->sharedMaterials()[0])
      << "an entry of one piece names no material";
}

TEST_F(PreviewModelFactoryTest, WithoutARowOrModelTheItemIsNotBuiltAndTheRecordIsZero) {
  ItemTables();
  ItemPreviewRecord record;
  // Dirty values go in first, so that the checks below prove the factory clears the record even
  // when it builds nothing.
  record.hasEntry = true;
  record.Frame(3).offset = {1, 1, 1};
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(F::CreateItemModel(99, record, nullptr, false));
  EXPECT_EQ(log.Count(engine::LogType::Error, "99"), 1u) << log.Dump();
  EXPECT_FALSE(record.hasEntry);
  EXPECT_EQ(record.Frame(3).offset, Vector3());
  // Zero, not a neutral scale of one: after a failure the entry must not be used to place anything
  // without checking `hasEntry`.
  EXPECT_EQ(record.entry.modelScale, Vector3());

  EXPECT_FALSE(F::CreateItemModel(20, record, nullptr, false)) << "no pistol model";
  EXPECT_EQ(log.Count(engine::LogType::Error, "items/pistol"), 1u) << log.Dump();
}

TEST_F(PreviewModelFactoryTest, AttachmentsHangFromTheirMountBonesAndCategoryThreeHidesTheDefaultPartOnce) {
  ItemTables();
  RifleModel();
  // One id for each outcome: 3500 is mounted normally, 3510 and 3511 compete for one bone, 3520
  // has no bone on the rifle, 3530 has an unknown mount kind and 4444 has no row. The last two
  // must not stop the others.
  std::vector<int> attachments{3500, 3510, 3511, 3520, 3530, 4444};
  ItemPreviewRecord record;
  Ref<GameObject> root = F::CreateItemModel(10, record, &attachments, false);
  ASSERT_TRUE(root);
  Ref<Transform> item = root->transform()->Find("Rifle(Clone)");
  EXPECT_FALSE(record.hasEntry) << "no display entry";
  EXPECT_EQ(record.Frame(1).offset, Vector3());
  ASSERT_TRUE(item->Find("SightMount/sight(Clone)"));
  EXPECT_EQ(item->Find("SightMount/sight(Clone)")->localPosition(), Vector3());
  EXPECT_TRUE(item->Find("UnderMount/grip(Clone)"));
  // Two given attachments of the same mount kind both stay on the bone. Replacement happens only
  // between the item's own attachments and the given ones.
  EXPECT_TRUE(item->Find("UnderMount/grip_b(Clone)"));
  EXPECT_FALSE(item->Find("DefaultPart")->gameObject()->activeSelf());
  // The light's bone is missing: it waits at the scene root, reset.
  Ref<GameObject> light = GameObject::Find("light(Clone)");
  ASSERT_TRUE(light);
  EXPECT_FALSE(light->transform()->parent());
  EXPECT_EQ(light->transform()->position(), Vector3());
  // Attachments are stripped, dressed and put on the character layer.
  Ref<Transform> sight = item->Find("SightMount/sight(Clone)");
  EXPECT_FALSE(sight->GetComponent<engine::LODGroup>());
  EXPECT_EQ(sight->gameObject()->layer(), settings::GameLayers::Get(0));
  EXPECT_EQ(sight->Find("Lens")->GetComponent<engine::SkinnedMeshRenderer>()->sharedMaterials()[0],
            source->assets["materials/lens"].As<engine::Material>());
  // The caller's list is not touched.
  EXPECT_EQ(attachments, (std::vector<int>{3500, 3510, 3511, 3520, 3530, 4444}));
}

TEST_F(PreviewModelFactoryTest, TheItemsOwnAttachmentReplacesTheGivenOneOfTheSameMountKind) {
  // 3501 has mount kind 2, the same as 3500 in the list passed below, so the two compete for
  // SightMount.
  ItemTables({3501});
  RifleModel();
  auto items = config::ConfigTables::GetItemTable();
  std::vector<int> attachments{3500, 3510};
  // LoadItemModel returns the bare item without a preview root, so the paths below start at the
  // rifle itself.
  Ref<GameObject> item = F::LoadItemModel(*items->GetRow(10), &attachments);
  ASSERT_TRUE(item);
  // Unlike CreateItemModel, this call edits the caller's list: 3501 takes the position of 3500,
  // and 3510 of kind 3 stays. A caller that needs the original list must pass a copy.
  EXPECT_EQ(attachments, (std::vector<int>{3501, 3510}));
  EXPECT_TRUE(item->transform()->Find("SightMount/sight_b(Clone)"));
  EXPECT_FALSE(item->transform()->Find("SightMount/sight(Clone)"));
}

TEST_F(PreviewModelFactoryTest, AnAttachmentModelFacesTheViewerUnderANewRootAndTakesThePreviewValues) {
  ItemTables();
  RifleModel();
  // The effect is added to the template, so the clone carries it. The phase of 0.7 is there to
  // show that the preview resets it to 0 instead of inheriting it.
  source->assets["models/parts/sight"].As<GameObject>()->AddComponent<AttachmentPreviewEffect>()->phase = 0.7f;
  settings_->AttachmentPreview.Mode = 2;
  settings_->AttachmentPreview.Values = {1, 2, 3, 4};
  settings_->AttachmentPreview.Intensity = 0.5f;
  settings_->AttachmentPreview.ColorB = {0, 1, 0};

  // Starts at a value that is no mount kind, so the check for 2 proves that the factory wrote the
  // output.
  int kind = -1;
  Ref<GameObject> root = F::CreateAttachmentModel(3500, kind);
  ASSERT_TRUE(root);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(root->name(), "sight(Clone)_Preview");
  EXPECT_EQ(root->transform()->position(), Vector3());
  Ref<Transform> attachment = root->transform()->GetChild(0);
  EXPECT_EQ(attachment->localPosition(), Vector3());
  EXPECT_TRUE(Near(attachment->localRotation(), Quaternion::Euler(-90, 0, 180)));
  auto effect = attachment->GetComponent<AttachmentPreviewEffect>();
  EXPECT_EQ(effect->mode, 2);
  EXPECT_EQ(effect->values, (std::array<int32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(effect->intensity, 0.5f);
  EXPECT_EQ(effect->colorB, Vector3(0, 1, 0));
  EXPECT_EQ(effect->phase, 0);

  EXPECT_FALSE(F::CreateAttachmentModel(4444, kind));
  // On failure the output is set to 0 rather than left at the 2 from the call before, so a caller
  // cannot go on with a stale kind.
  EXPECT_EQ(kind, 0);
}

TEST_F(PreviewModelFactoryTest, TheInstalledPreviewBuildersGiveTheSecondSocketAtKindOneAndTheFirstAtKindTwo) {
  ItemTables();
  RifleModel();
  settings::WeaponDisplayEntry entry;
  entry.name = "Rifle";
  // The two offsets differ so that a swap would show. Index 0 belongs to kind 1 and must arrive as
  // secondViewEuler; index 1 belongs to kind 2 and must arrive as firstViewEuler.
  entry.mountOffsets[0] = {0, 30, 0};
  entry.mountOffsets[1] = {10, 0, 0};
  entry.secondOffset = {0, 0, 1};
  entry.secondViewEulerAlt = {1, 2, 3};
  entry.firstPoint = {0.5f, 0, 0};
  entry.firstViewEulerAlt = {4, 5, 6};
  settings_->WeaponDisplay.Entries = {entry};
  ItemFocusInfo focus;
  EXPECT_FALSE(PreviewModelHooks::CreateItemModel(10, focus, nullptr)) << "nothing before the builders are installed";

  F::InstallBuilders();
  std::vector<int> attachments{3500};
  Ref<GameObject> root = PreviewModelHooks::CreateItemModel(10, focus, &attachments);
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->transform()->Find("Rifle(Clone)/SightMount/sight(Clone)"));
  ItemPreviewRecord record;
  // A second model is built directly as the reference. It uses the same row, entry and
  // attachments, so its frames come from the same arithmetic and can be compared exactly.
  ASSERT_TRUE(F::CreateItemModel(10, record, &attachments, false));
  EXPECT_TRUE(focus.secondSocket == record.Frame(1).matrix);
  EXPECT_TRUE(focus.firstSocket == record.Frame(2).matrix);
  // Without this check, equal frames for both kinds would let a swapped assignment pass the two
  // lines above.
  EXPECT_FALSE(focus.firstSocket == focus.secondSocket);
  EXPECT_EQ(focus.secondViewEuler, Vector3(0, 30, 0));
  EXPECT_EQ(focus.firstViewEuler, Vector3(10, 0, 0));
  EXPECT_EQ(focus.secondOffset, Vector3(0, 0, 1));
  EXPECT_EQ(focus.secondViewEulerAlt, Vector3(1, 2, 3));
  EXPECT_EQ(focus.firstPoint, Vector3(0.5f, 0, 0));
  EXPECT_EQ(focus.firstViewEulerAlt, Vector3(4, 5, 6));
  for (const Ref<Transform>& child : root->transform()->children()) {
    EXPECT_NE(child->gameObject()->name(), F::kMarkerName) << "a preview shows no markers";
  }

  // An item without a row leaves the focus zero, as the record.
  focus.firstPoint = {9, 9, 9};
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(PreviewModelHooks::CreateItemModel(99, focus, nullptr));
  // The focus struct is overwritten on failure too, so values of the item shown before do not
  // remain.
  EXPECT_EQ(focus.firstPoint, Vector3());
  EXPECT_TRUE(focus.firstSocket == engine::Matrix4x4::zero());

  Ref<GameObject> attachment = PreviewModelHooks::CreateAttachmentModel(3500);
  ASSERT_TRUE(attachment);
  EXPECT_EQ(attachment->name(), "sight(Clone)_Preview");
  EXPECT_FALSE(PreviewModelHooks::CreateAttachmentModel(4444));
}

TEST_F(PreviewModelFactoryTest, AMountKindOutsideOneToFiveIsAnError) {
  Ref<GameObject> a = GameObject::Create("A");
  ItemPreviewRecord record;
  kestrel::testing::LogCapture log;
  // Markers are requested here, so the child count of 0 below shows that the kind is rejected
  // before a marker is made.
  F::ComputeMountFrame(6, a->transform(), a->transform(), record, nullptr, true);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(a->transform()->childCount(), 0);
}

// ---------------------------------------------------------------- characters, skin sets and stages

class PreviewCharacterTest : public PreviewModelFactoryTest {
 protected:
  // Runs after the base constructor has installed the asset source, and adds one character with
  // two looks: a plain one from its default skins and a gold one from skin set 5.
  PreviewCharacterTest() {
    std::vector<config::CharacterRow> characters(1);
    // Column 0 is the row id. Column 31 names the controller the character uses when it holds no
    // weapon, found in the character controller folder.
    characters[0].SetColumn0(1);
    characters[0].SetName("Rook");
    characters[0].SetDefaultSkinId(101);
    characters[0].SetDefaultSkinBId(201);
    characters[0].SetColumn31("rook");
    auto characterTable = std::make_shared<config::CharacterTable>();
    characterTable->SetRows(std::move(characters));
    config::ConfigTables::SetCharacterTable(characterTable);

    // Column 9 dresses the body and column 10 the arms. There is no row 102 here and no 202 in the
    // second table, which the test for missing rows relies on.
    std::vector<config::SkinRow> skins(2);
    skins[0].SetColumn0(101);
    skins[0].SetColumn4("rook/body");
    skins[0].SetColumn9({"body_plain"});
    skins[1].SetColumn0(103);
    skins[1].SetColumn4("rook/body_gold");
    skins[1].SetColumn9({"gold_body"});
    skins[1].SetColumn10({"gold_arms"});
    auto skinTable = std::make_shared<config::SkinTable>();
    skinTable->SetRows(std::move(skins));
    config::ConfigTables::SetSkinTable(skinTable);

    // The second skin part uses one column for each renderer: 8 for the head, 9 for the hair and
    // 10 for the face. Row 201 names no materials.
    std::vector<config::SkinRowB> second(2);
    second[0].SetColumn0(201);
    second[0].SetColumn4("rook/head");
    second[1].SetColumn0(203);
    second[1].SetColumn4("rook/head_gold");
    second[1].SetColumn8({"gold_head"});
    second[1].SetColumn9({"gold_hair"});
    second[1].SetColumn10({"gold_face"});
    auto secondTable = std::make_shared<config::SkinTableB>();
    secondTable->SetRows(std::move(second));
    config::ConfigTables::SetSkinTableB(secondTable);

    std::vector<config::SkinSetRow> sets(2);
    sets[0].SetColumn0(5);
    sets[0].SetSkinId(103);
    sets[0].SetSkinBId(203);
    sets[0].SetColumn6("rook_gold");
    // Each entry should be "bone,part". Of these five, three give a part, the one without a comma
    // is an error, and "Spine,missing" is an error because no such prefab is stored. Cape appears
    // twice to show that a part may be used on several bones.
    sets[0].SetColumn7({"Spine,cape", "no pair here", "Head,halo", "Tail,cape", "Spine,missing"});
    sets[0].SetColumn8("GoldStage");
    sets[0].SetColumn9("FinaleStage");
    sets[0].SetColumn10({"confetti", "gone"});
    sets[0].SetColumn11("gold");
    // Set 6 has skins but no prefab name and no stage names, so it exercises the fallbacks to the
    // character and to the default stage.
    sets[1].SetColumn0(6);
    sets[1].SetSkinId(103);
    sets[1].SetSkinBId(203);
    sets[1].SetColumn9("");
    auto setTable = std::make_shared<config::SkinSetTable>();
    setTable->SetRows(std::move(sets));
    config::ConfigTables::SetSkinSetTable(setTable);

    Ref<GameObject> base = Prefab(F::kBaseSkeleton, "BaseSkeleton");
    base->AddComponent<engine::Animator>();
    // The hands lie below Hips, so a weapon is found at a path such as
    // "Hips/LeftHand/Rifle(Clone)".
    Ref<GameObject> hips = Under("Hips", base);
    Under("LeftHand", hips);
    Under("RightHand", hips);
    for (const char* part : {"rook/body", "rook/body_gold"}) {
      // All four part templates share one name, so a single search for "Part(Clone)" shows whether
      // an instance of any of them was left in the scene.
      Ref<GameObject> p = Prefab(std::string(F::kPartFolder) + part, "Part");
      AddRenderer(Under("Rook_Body", p));
      AddRenderer(Under("Rook_Arms", p));
    }
    for (const char* part : {"rook/head", "rook/head_gold"}) {
      Ref<GameObject> p = Prefab(std::string(F::kPartFolder) + part, "Part");
      AddRenderer(Under("Rook_Head", p));
      AddRenderer(Under("Rook_Hair", p));
      AddRenderer(Under("Rook_Face", p));
    }
    for (const char* m : {"body_plain", "gold_body", "gold_arms", "gold_head", "gold_hair", "gold_face"})
      Material(std::string(F::kSkinMaterialFolder) + m);
    rookController = Controller(std::string(F::kCharacterControllerFolder) + "rook");

    Ref<GameObject> skinSet = Prefab(std::string(F::kSkinSetFolder) + "rook_gold", "RookGold");
    // The only Animator in the skin-set prefab; the test that counts the collected animators
    // expects exactly this one.
    Under("Spine", skinSet)->AddComponent<engine::Animator>();
    Under("Head", skinSet);
    Under("Tail", skinSet);
    Prefab(std::string(F::kSkinSetPartFolder) + "cape", "Cape");
    Prefab(std::string(F::kSkinSetPartFolder) + "halo", "Halo");
  }
  /// Material of the renderer `name` below the model.
  Ref<engine::Material> MaterialOf(const Ref<GameObject>& model, const std::string& name) {
    // Searches inactive objects as well and returns the first match. The result is null both when
    // no renderer has the name and when the renderer has no slots.
    for (const auto& r : model->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
      if (r->gameObject()->name() == name) return r->sharedMaterials().empty() ? nullptr : r->sharedMaterials()[0];
    }
    return nullptr;
  }
  Ref<engine::Material> Mat(const std::string& name) {
    return source->assets[std::string(F::kSkinMaterialFolder) + name].As<engine::Material>();
  }
  // Builds character 1 and passes the fixture's output members, which each call overwrites.
  // `items` packs two item ids: the low 32 bits hold the primary and the high 32 bits the
  // secondary. `flag` decides for kind 2 whether the skin set's prefab is shown.
  Ref<GameObject> Build(int kind, int skinId, int secondId, int setId, uint64_t items = 0, int flag = -1) {
    return F::CreateModel(kind, 1, skinId, secondId, setId, animators, parts, row, items, nullptr, nullptr, flag);
  }

  Ref<engine::RuntimeAnimatorController> rookController;
  std::vector<Ref<engine::Animator>> animators;
  std::vector<Ref<GameObject>> parts;
  // Set only when the skin set's prefab is shown; building the character instead sets it back to
  // null.
  const config::SkinSetRow* row = nullptr;
};

TEST_F(PreviewCharacterTest, TheCharacterIsTheBaseDressedWithItsTwoSkinParts) {
  // Skin ids 0 and no skin set: the character's defaults.
  Ref<GameObject> plain = F::CreateCharacterModel(1, 0, 0, 0);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->name(), "PreviewCharacter_Rook");
  EXPECT_EQ(MaterialOf(plain, "Rook_Body"), Mat("body_plain"));
  EXPECT_TRUE(plain->transform()->Find("Hips/LeftHand"));
  EXPECT_FALSE(GameObject::Find("Part(Clone)")) << "the part instances are destroyed";

  // A skin set's row overrides skin ids given above 0.
  Ref<GameObject> gold = F::CreateCharacterModel(1, 101, 201, 5);
  // Set 5 names skins 103 and 203, which win over the 101 and 201 passed in.
  ASSERT_TRUE(gold);
  EXPECT_EQ(MaterialOf(gold, "Rook_Body"), Mat("gold_body"));
  EXPECT_EQ(MaterialOf(gold, "Rook_Arms"), Mat("gold_arms"));
  EXPECT_EQ(MaterialOf(gold, "Rook_Head"), Mat("gold_head"));
  EXPECT_EQ(MaterialOf(gold, "Rook_Hair"), Mat("gold_hair")) << "column 9 with the second filter";
  EXPECT_EQ(MaterialOf(gold, "Rook_Face"), Mat("gold_face")) << "column 10 with the third filter";
}

TEST_F(PreviewCharacterTest, MissingRowsOrPrefabsBuildNothing) {
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(F::CreateCharacterModel(9, 0, 0, 0));
  EXPECT_TRUE(log.Contains("character 9"));
  EXPECT_FALSE(F::CreateCharacterModel(1, 102, 0, 0));
  EXPECT_TRUE(log.Contains("skin 102"));
  EXPECT_FALSE(F::CreateCharacterModel(1, 0, 202, 0));
  EXPECT_TRUE(log.Contains("second skin 202"));
  // The body part still loads and only the head is missing, so the factory fails halfway through a
  // build.
  source->assets.erase(std::string(F::kPartFolder) + "rook/head");
  // Earlier messages are dropped so that the checks below can only match the error about the
  // missing head.
  log.Clear();
  EXPECT_FALSE(F::CreateCharacterModel(1, 0, 0, 0));
  EXPECT_TRUE(log.Contains("rook/head")) << log.Dump();
  EXPECT_TRUE(log.Contains("Rook")) << log.Dump();
  // A failed build must not leave its skeleton instance behind in the scene.
  EXPECT_FALSE(GameObject::Find("BaseSkeleton(Clone)"));
}

TEST_F(PreviewCharacterTest, ASkinSetShowsItsPrefabWithPartsOnItsBones) {
  std::vector<std::string> events;
  Callback<std::string> heard([&](const std::string& s) { events.push_back(s); });
  // The listener's argument type has to match the event's payload, which is the text in column 11
  // of the set's row.
  EventMessenger::AddListener<std::string>(EventIds::At(F::kSkinSetEventIndex), heard);
  kestrel::testing::LogCapture log;
  Ref<GameObject> model = Build(F::kKindWithWeapons, 0, 0, 5, 0, 1);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->name(), "RookGold");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetColumn0(), 5);
  EXPECT_EQ(events, (std::vector<std::string>{"gold"}));
  ASSERT_EQ(parts.size(), 3u);
  // Parts come back in the order of the row's entries, under their plain names without "(Clone)".
  // They start inactive, so whoever shows the model has to switch them on.
  const std::pair<const char*, const char*> placed[] = {{"Spine", "Cape"}, {"Head", "Halo"}, {"Tail", "Cape"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(parts[i]->name(), placed[i].second);
    EXPECT_EQ(parts[i]->transform()->parent()->gameObject()->name(), placed[i].first);
    EXPECT_FALSE(parts[i]->activeSelf());
  }
  EXPECT_EQ(log.Errors(), 2u) << log.Dump();  // the malformed pair and the missing part
  EXPECT_EQ(animators.size(), 1u);

  // With the flag clear, kind 2 builds the character instead.
  Ref<GameObject> character = Build(F::kKindWithWeapons, 0, 0, 5, 0, 0);
  ASSERT_TRUE(character);
  EXPECT_EQ(character->name(), "PreviewCharacter_Rook");
  // The same output members were filled by the build before, so these checks show that they are
  // reset and not added to.
  EXPECT_EQ(row, nullptr);
  EXPECT_TRUE(parts.empty());
  // A set without a prefab name continues with the character (kind 1).
  EXPECT_EQ(Build(F::kKindSkinSet, 0, 0, 6)->name(), "PreviewCharacter_Rook");
  EXPECT_EQ(character->GetComponent<engine::Animator>()->runtimeAnimatorController(), rookController)
      << "without a weapon the character's own controller";
}

TEST_F(PreviewCharacterTest, WeaponsHangFromTheHandsTheirEquipmentNames) {
  ItemTables();
  RifleModel();
  Prefab("models/items/pistol", "Pistol")->AddComponent<engine::Animator>();
  Ref<engine::RuntimeAnimatorController> holder = Controller("models/controllers/rifle_holder");
  Ref<engine::RuntimeAnimatorController> pistol = Controller("models/controllers/pistol");
  // Primary 10 in the low half and secondary 20 in the high half, which makes 85899345930.
  const uint64_t both = 10u | (uint64_t{20} << 32);

  SetHandFlags(0, 0);
  Ref<GameObject> oneHand = Build(F::kKindWithWeapons, 0, 0, 0, both);
  ASSERT_TRUE(oneHand);
  EXPECT_TRUE(oneHand->transform()->Find("Hips/LeftHand/Rifle(Clone)"));
  EXPECT_FALSE(oneHand->transform()->Find("Hips/RightHand/Pistol(Clone)")) << "no second item";
  // The pistol is not merely left unattached: no instance of it exists anywhere in the scene.
  EXPECT_FALSE(GameObject::Find("Pistol(Clone)"));
  // A held weapon replaces the character's own controller with the holder controller from the
  // weapon's equipment row.
  EXPECT_EQ(oneHand->GetComponent<engine::Animator>()->runtimeAnimatorController(), holder);

  SetHandFlags(1, 0);
  Ref<GameObject> twoHands = Build(F::kKindWithWeapons, 0, 0, 0, both);
  ASSERT_TRUE(twoHands);
  Ref<Transform> rifle = twoHands->transform()->Find("Hips/RightHand/Rifle(Clone)");
  ASSERT_TRUE(rifle);
  EXPECT_EQ(rifle->localPosition(), Vector3());
  Ref<Transform> second = twoHands->transform()->Find("Hips/LeftHand/Pistol(Clone)");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetComponent<engine::Animator>()->runtimeAnimatorController(), pistol)
      << "the primary is not the player's own, so the secondary takes its controller";
}

TEST_F(PreviewCharacterTest, TheHeldItemsRowsNameTheControllersAndOnlyTheItemPathMayBeEmpty) {
  ItemTables();
  RifleModel();
  Prefab("models/items/pistol", "Pistol")->AddComponent<engine::Animator>();
  const Ref<engine::RuntimeAnimatorController> holder = Controller("models/controllers/rifle_holder");
  const Ref<engine::RuntimeAnimatorController> rifle = Controller("models/controllers/rifle");
  const Ref<engine::RuntimeAnimatorController> pistol = Controller("models/controllers/pistol");
  SetHandFlags(1, 0);
  const uint64_t both = 10u | (uint64_t{20} << 32);
  struct Case {
    const char* name;
    const char* characterPath;  // the rifle's column 2
    const char* itemPath;       // the rifle's column 3
    int loadoutKind;            // the rifle's
    Ref<engine::RuntimeAnimatorController> character, first, second;
    const char* error;  // the one error expected, or none
  };
  // An empty path means different things in the two columns: an empty item path is skipped
  // silently, while an empty character path is still looked up, as the bare folder "models/", and
  // logs an error.
  const Case cases[] = {
      {"both rows", "controllers/rifle_holder", "controllers/rifle", 1, holder, rifle, pistol, nullptr},
      {"loadout kind 0: the second item takes nothing", "controllers/rifle_holder", "controllers/rifle", 0, holder,
       rifle, nullptr, nullptr},
      {"an empty item path loads nothing", "controllers/rifle_holder", "", 1, holder, nullptr, pistol, nullptr},
      {"an empty character path is the bare folder", "", "controllers/rifle", 1, nullptr, rifle, pistol,
       "no controller models/"},
      {"a missing character controller", "controllers/gone", "controllers/rifle", 1, nullptr, rifle, pistol,
       "models/controllers/gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows are edited in place, and each pass sets all three varied fields, so no case depends
    // on the one before it.
    config::ConfigRow43* row = config::ConfigTables::GetConfigTable43()->GetRow(1001);
    row->SetCharacterControllerPath(c.characterPath);
    row->SetItemControllerPath(c.itemPath);
    config::ConfigTables::GetEquipmentTable()->GetRow(1001)->SetLoadoutKind(c.loadoutKind);
    kestrel::testing::LogCapture log;
    Ref<GameObject> model = Build(F::kKindWithWeapons, 0, 0, 0, both);
    ASSERT_TRUE(model);
    Ref<Transform> first = model->transform()->Find("Hips/RightHand/Rifle(Clone)");
    Ref<Transform> second = model->transform()->Find("Hips/LeftHand/Pistol(Clone)");
    ASSERT_TRUE(first && second);
    // The cases with a failed lookup expect null, not the character's own controller: the
    // template's Animator starts empty, and with a weapon in hand there is no fallback to "rook".
    EXPECT_EQ(model->GetComponent<engine::Animator>()->runtimeAnimatorController(), c.character)
        << "the character keeps its controller when the row's does not load";
    EXPECT_EQ(first->GetComponent<engine::Animator>()->runtimeAnimatorController(), c.first);
    EXPECT_EQ(second->GetComponent<engine::Animator>()->runtimeAnimatorController(), c.second);
    // Counting only messages that contain "controller", and requiring zero where no error is
    // named, also catches an unwanted message for the empty item path.
    EXPECT_EQ(log.Count(engine::LogType::Error, "controller"), c.error ? 1u : 0u) << log.Dump();
    if (c.error) {
      EXPECT_TRUE(log.Contains(c.error)) << log.Dump();
    }
    engine::Object::DestroyImmediate(model);
  }
}

TEST_F(PreviewCharacterTest, AWeaponWithoutItemRowLeavesTheCharacterUnarmed) {
  ItemTables();
  kestrel::testing::LogCapture log;
  // Only the low half is set, so 77 is the primary item and there is no secondary. It has no item
  // row, and the character is still built.
  Ref<GameObject> model = Build(F::kKindWithWeapons, 0, 0, 0, 77);
  ASSERT_TRUE(model);
  EXPECT_EQ(log.Count(engine::LogType::Error, "77"), 1u) << log.Dump();
  EXPECT_FALSE(model->transform()->Find("Hips/LeftHand")->childCount());
  // Since no weapon was loaded, the character's own controller applies, just as with no items at
  // all.
  EXPECT_EQ(model->GetComponent<engine::Animator>()->runtimeAnimatorController(), rookController);
}

TEST_F(PreviewCharacterTest, StagesTakeTheSkinSetsNameForTheirKindAndItsDecorations) {
  for (const char* name : {"RoomStage", "GoldStage", "FinaleStage"}) Prefab(std::string(F::kStageFolder) + name, name);
  Prefab(std::string(F::kSkinSetPartFolder) + "confetti", "Confetti");
  kestrel::testing::LogCapture log;

  // Stage kind 3 reads column 8 of the set, here "GoldStage"; without a name there it falls back
  // to "RoomStage".
  Ref<GameObject> gold = F::CreateStage(3, 5);
  ASSERT_TRUE(gold);
  EXPECT_EQ(gold->name(), "GoldStage(Clone)");
  Ref<Transform> holder = gold->transform()->Find(F::kDecorationHolder);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->localPosition(), Vector3());
  // The set lists two decorations, but only confetti has a prefab. The other is logged and
  // skipped, and the stage is still returned.
  ASSERT_EQ(holder->childCount(), 1);
  EXPECT_EQ(holder->GetChild(0)->localPosition(), Vector3());
  EXPECT_EQ(log.Count(engine::LogType::Error, "gone"), 1u);

  EXPECT_EQ(F::CreateStage(4, 5)->name(), "FinaleStage(Clone)") << "kind 4 reads the other column";
  EXPECT_EQ(F::CreateStage(3, 6)->name(), "RoomStage(Clone)") << "an empty column keeps the default";
  log.Clear();
  // Kind 5 has no stage at all, while kind 0 has one whose prefab is not stored. Both return
  // nothing and log one error each, hence the count of 2.
  EXPECT_FALSE(F::CreateStage(5, 5));
  EXPECT_FALSE(F::CreateStage(0, 0)) << "no lobby stage prefab";
  EXPECT_EQ(log.Errors(), 2u);
}

TEST_F(PreviewCharacterTest, TheModelLoaderBuildsThroughTheFactoryOnceInstalled) {
  Prefab(std::string(F::kStageFolder) + "ResultStage", "ResultStage");
  F::InstallBuilders();
  // Only the type and the character are filled in. With no skins, skin set or items requested, the
  // result is the default look with the character's own controller.
  render::ModelRequest request;
  request.modelType = 3;
  request.bodyId = 1;
  render::BuiltModel built = render::ModelLoader::BuildCharacterModel(request);
  ASSERT_TRUE(built.model);
  EXPECT_EQ(built.model->name(), "PreviewCharacter_Rook");
  EXPECT_EQ(built.model->GetComponent<engine::Animator>()->runtimeAnimatorController(), rookController);
  // With skin set 0, stage kind 4 uses its default name, "ResultStage".
  EXPECT_EQ(render::ModelLoader::InstantiateStage(4, 0)->name(), "ResultStage(Clone)");
}

}  // namespace
}  // namespace kestrel::ui::testing
