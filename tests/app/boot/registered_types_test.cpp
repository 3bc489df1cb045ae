// Every component and settings-asset class of the tree is registered by name
// as the program's start-up registers them, or is listed as made only in code
// (tests/app/boot/code_only_types.txt, with the reason). The class list is
// generated from the headers at build time, so a new class that a scene or
// prefab could not name fails here until it is registered or listed.

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/boot/ClientBoot.h"
#include "character/CharacterModelRig.h"
#include "battle/features/ObjectivePoint.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/SerializedAsset.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "render/SceneCaptureRig.h"
#include "render/culling/HighlightCameras.h"
#include "render/debug/MessageTestPanel.h"
#include "ui/InterfaceWidgets.h"
#include "ui/LocalizedText.h"
#include "ui/SceneWidgets.h"
#include "ui/battle/QuickMessages.h"
#include "ui/battle/map/BattleMapPanel.h"
#include "character/core/ItemKinds.h"
#include "engine/ComponentRegistry.h"
#include "engine/RegistryNames.h"
#include "engine/ScriptableObject.h"
#include "engine/SerializedFields.h"
#include "presentation/graph/GraphAssets.h"
#include "update-flows/StartupUpdate.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::app {
namespace {

// The demangler allocates its result with malloc, so the text is copied and the buffer freed. On
// failure the mangled name is returned instead, and freeing a null pointer does nothing.
std::string Demangle(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string s = status == 0 && out ? out : name;
  std::free(out);
  return s;
}

/// Qualified class name -> the names it is registered under.
std::map<std::string, std::set<std::string>> RegisteredClasses() {
  std::map<std::string, std::set<std::string>> out;
  // Keyed by the demangled C++ type, because the generated class list uses qualified class names
  // while the registry uses names that may differ. Several names for one class collect in the same
  // set.
  for (const std::string& name : engine::RegisteredComponentNames()) {
    if (const auto* e = engine::ComponentRegistry::Find(name)) out[Demangle(e->type.name())].insert(name);
  }
  kestrel::testing::LogCapture quiet;  // settings types that log while they are made empty
  for (const std::string& name : engine::RegisteredSettingsNames()) {
    // The settings class is learned by making an instance and asking for its dynamic type. A name
    // whose creation gives null is skipped, so its class would then count as unregistered.
    if (auto o = engine::ScriptableObjectRegistry::Create(name)) out[Demangle(typeid(*o).name())].insert(name);
  }
  return out;
}

// What the generated list says of a class besides its name. Both parts are used just to make the
// failure text helpful.
struct Listed {
  std::string kind;
  std::string header;
};

// Each entry is three words separated by white space, so no part may contain a space. A file that
// cannot be opened gives an empty map and no error; the caller's size check catches that.
std::map<std::string, Listed> TreeClasses() {
  std::map<std::string, Listed> out;
  std::ifstream in(KESTREL_SCENE_TYPE_LIST);
  std::string kind, name, header;
  while (in >> kind >> name >> header) out[name] = {kind, header};
  return out;
}

/// "qualified::Name: reason" lines; '#' starts a comment line.
std::map<std::string, std::string> CodeOnly() {
  std::map<std::string, std::string> out;
  // If this file cannot be opened the map stays empty, and each unregistered class is then
  // reported as missing.
  std::ifstream in(kestrel::testing::SourceDir() / "tests" / "app" / "boot" / "code_only_types.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The colon must be followed by a space, so the "::" inside a qualified name does not split
    // it: "ui::Panel: built in code" gives "ui::Panel" and "built in code". Without a separator
    // the whole line becomes the name and the reason is empty, which the test reports.
    const size_t colon = line.find(": ");
    out[line.substr(0, colon)] = colon == std::string::npos ? "" : line.substr(colon + 2);
  }
  return out;
}

/// What the start-up registers: the scene types and the start scene's, then the agent classes and graph
/// assets that the wiring adds.
void RegisterAsTheStartUpDoes() {
  // Several tests in this process call this function, so these registrations have to tolerate
  // being repeated.
  ClientBoot::RegisterTypes();
  StartupUpdate::RegisterTypes();
  character::RegisterAgentClasses();
  RegisterGraphAssets();
}

TEST(RegisteredTypesTest, EveryComponentAndSettingsClassIsRegisteredOrMadeOnlyInCode) {
  RegisterAsTheStartUpDoes();
  const auto registered = RegisteredClasses();
  const auto tree = TreeClasses();
  const auto codeOnly = CodeOnly();
  // Without this check an empty class list would leave the first loop with nothing to compare, and
  // no class could be reported as missing.
  ASSERT_GT(tree.size(), 100u) << "the generated class list " << KESTREL_SCENE_TYPE_LIST << " is missing or short";

  // Faults are gathered in three lists and checked at the end, so one run names all of them
  // instead of stopping at the first.
  std::ostringstream missing, stale, reasonless;
  for (const auto& [name, listed] : tree) {
    const bool isRegistered = registered.count(name) != 0;
    const auto it = codeOnly.find(name);
    if (!isRegistered && it == codeOnly.end()) missing << "\n  " << listed.kind << " " << name << " (" << listed.header << ")";
    // A listed class that is registered too is no fault: other code may register it (in this process,
    // other tests do), and the entry leaves the list when the start-up registers it.
    if (it != codeOnly.end() && it->second.empty()) reasonless << "\n  " << name;
  }
  // The reverse pass finds entries whose class was renamed or removed. Such an entry shows up here
  // even when it has no reason, because the loop above visits just the classes of the tree.
  for (const auto& [name, reason] : codeOnly) {
    if (!tree.count(name)) stale << "\n  " << name << " is no component or settings class of the tree";
  }
  EXPECT_TRUE(missing.str().empty()) << "not registered by name nor listed as made only in code:" << missing.str();
  EXPECT_TRUE(stale.str().empty()) << "listed as made only in code, but:" << stale.str();
  EXPECT_TRUE(reasonless.str().empty()) << "listed as made only in code without a reason:" << reasonless.str();
}

// The level's kinds carry the fields their scene data sets, references included.
TEST(RegisteredTypesTest, TheLevelKindsHaveTheirSerializedFields) {
  ClientBoot::RegisterTypes();
  // Registered type name to the field names that data files use. The check goes one way: a type
  // may have more fields than are listed here, but a listed field that is renamed or dropped
  // fails.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"BarricadeSlot", {"Id", "Data", "MarkerFlag", "InitialState"}},
      {"BarricadeData", {"SideMargin", "DepthMargin", "FaceOffset", "CenterLift", "ExtraHeight", "Thickness",
                         "BoardPrefab", "PivotPrefab", "Kind"}},
      {"BarricadeTrigger", {"Slot"}},
      {"BoardApproachFinder", {"Slot"}},
      {"RegionVolume", {"Id", "Data", "ActiveState", "LinkedVolume"}},
      {"RegionVolumeData", {"ConfigId", "ViewPrefab", "Kind"}},
      {"PieceWall", {"Id"}},
      {"WallPiece", {"Row", "Collider", "Present"}},
      {"BreakableSceneObject", {"Id", "SoundSwitch", "Effects"}},
      {"TraversalAnchor", {"Id", "OwnCollider", "Height"}},
      {"MountVolume", {"Size", "SidePoint"}},
      {"RopeWall", {"Id", "Kind", "Height", "Data"}},
      {"RopeLandingArea", {"Id", "HeightMarker", "HeightOffset"}},
      {"RopePointArea", {"Id"}},
      {"RopeTarget", {"Id", "KindSetting", "Kind", "FirstPose", "SecondPose", "StandPose", "LinkedObject"}},
      {"RopeLandingMarker", {"Id", "KindSetting", "LinkedObject"}},
      {"RopePointMarker", {"Id", "Pose", "Candidates"}},
      {"LandingRect", {"Kind", "Width", "Height"}},
      {"MeshFilter", {"mesh"}},
      {"DestructibleSurface", {"SurfaceType", "Sealed"}},
      {"RegionVolumePlateView", {"Parts"}},
      {"ObjectiveSite", {"SiteId", "TextKey", "Name", "MarkerParent", "ViewPoint"}},
      {"ObjectiveController", {"Anchors", "Sites"}},
      {"AnchorSet", {"Root", "Anchors"}},
      {"TagList", {"Tags", "AlwaysEvaluate", "Target"}},
      {"PhysicsObjectBody", {"OwnColliders", "ExtraParts", "LocalBounds"}},
      {"GroundedPhysicsBody", {"OwnColliders", "FallTime"}},
      {"OperableObjectView", {"HandlerPartA", "OperateAnchor"}},
      {"OperableSite", {"Number", "ConfigId", "ReachBox"}},
      {"AttachedDeviceView", {"DefaultModel", "ModelForKind0"}},
      {"SurfaceTypeTable", {"SurfaceType", "Keys", "PackedValues"}},
      {"LookRotatorSettings", {"Limits", "PitchSpeed"}},
      {"WallAsset", {"Blocks", "FracturePrefab"}},
      {"DestructibleWall", {"Id", "Asset", "DecalSettings"}},
      {"WallDecalSettings", {"Size", "CrackScale", "HoleMaterial", "BackHoleMaterial", "CrackPrefab", "BackCrackPrefab"}},
      {"WallColliderSet", {"Colliders"}},
      {"TriggerSensorHost", {"SecondKindLayers"}},
      {"SceneGroupMember", {"GroupId"}},
      {"RouteNode", {"Links"}},
      {"LoopingSoundEmitter", {"Interval", "EventName"}},
  };
  for (const auto& [type, fields] : expected) {
    // The table mixes components and settings assets, so a type may be found in either registry.
    EXPECT_TRUE(engine::ComponentRegistry::Find(type) || engine::ScriptableObjectRegistry::Has(type)) << type;
    // Null when the type has no field table. The search below then finds nothing and reports each
    // expected field by name instead of dereferencing null.
    const auto* have = engine::SerializedFields::Find(type);
    for (const std::string& field : fields) {
      bool found = false;
      if (have)
        for (const auto& e : *have) found = found || e.name == field;
      EXPECT_TRUE(found) << type << "." << field;
    }
  }
  // Checked apart from the table because no serialized field is expected of it.
  EXPECT_TRUE(engine::ComponentRegistry::Find("RopeAreaRegistry"));
}


// Scene parts that only the program registers: a prefab with the render cameras, a debug panel, the
// character model's parts and the quick-message wheel builds each with its values and references, and the
// sample map's data asset reads its floors.
TEST(RegisteredTypesTest, APrefabOfCamerasAPanelAndCharacterPartsBuildsThemWithTheirFieldsAndReferences) {
  RegisterAsTheStartUpDoes();
  kestrel::testing::TempDir dir;
  const auto file = dir.path() / "Rig.prefab";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is read back. In the data, "Missing" names no child, while the other references
  // point at children that exist.
  std::ofstream(file) << R"({"kind": "prefab", "name": "Rig", "root": {"name": "Rig", "components": [
      {"type": "OutlineCamera", "fields": {"OutlineWidth": 3.5}},
      {"type": "ReplacementCamera", "fields": {"sourceCamera": "Source", "displayObject": "Hand"}},
      {"type": "CharacterModelView", "fields": {"firstAnchor": "Hand", "secondAnchor": "Missing"}},
      {"type": "MessageTestPanel", "fields": {"title": "Title"}},
      {"type": "QuickMessageWheel", "fields": {"items": ["Item0", "Item1"], "highlight": [1, 0, 0, 1]}},
      {"type": "RadialLayoutGroup", "fields": {"stepAngle": 45, "clockwise": false}},
      {"type": "ObjectivePoint", "fields": {"team": 2, "label": "B"}}],
    "children": [
      {"name": "Source", "components": [{"type": "Camera"}]},
      {"name": "Hand"},
      {"name": "Title", "components": [{"type": "Text"}]},
      {"name": "Item0", "components": [{"type": "LocalizedText"}]},
      {"name": "Item1", "components": [{"type": "LocalizedText"}]}]}})";
  auto asset = engine::SerializedAsset::ReadFile(file);
  ASSERT_NE(asset, nullptr);
  std::vector<engine::Ref<engine::GameObject>> roots;
  {
    // The capture covers just the instantiation. Exactly one error, and one that mentions
    // secondAnchor, means the remaining types, fields and references were accepted without
    // complaint.
    kestrel::testing::LogCapture log;
    roots = asset->Instantiate();
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << "the anchor path that leads nowhere:\n" << log.Dump();
    EXPECT_EQ(log.Count("secondAnchor"), 1u);
  }
  ASSERT_EQ(roots.size(), 1u);
  engine::GameObject& rig = *roots[0];
  auto outline = rig.GetComponent<render::OutlineCamera>();
  ASSERT_TRUE(outline);
  EXPECT_FLOAT_EQ(outline->OutlineWidth, 3.5f);
  auto replacement = rig.GetComponent<render::ReplacementCamera>();
  ASSERT_TRUE(replacement);
  // The same kind of path string resolves according to the field's type: "Source" becomes the
  // Camera component on that child, while "Hand" becomes the child object itself.
  EXPECT_EQ(replacement->sourceCamera.get(), rig.transform()->Find("Source")->gameObject()->GetComponent<engine::Camera>().get());
  EXPECT_EQ(replacement->displayObject->name(), "Hand");
  auto model = rig.GetComponent<character::CharacterModelView>();
  ASSERT_TRUE(model);
  EXPECT_EQ(model->firstAnchor->gameObject()->name(), "Hand");
  // A path that leads nowhere leaves the reference empty and does not stop the rest of the prefab
  // from being built.
  EXPECT_FALSE(model->secondAnchor);
  auto panel = rig.GetComponent<render::MessageTestPanel>();
  ASSERT_TRUE(panel && panel->title);
  EXPECT_EQ(panel->title->gameObject()->name(), "Title");
  auto wheel = rig.GetComponent<ui::QuickMessageWheel>();
  ASSERT_TRUE(wheel);
  // Must hold before items[1] is read. The name check after it shows that the list keeps the order
  // of the file.
  ASSERT_EQ(wheel->items.size(), 2u);
  EXPECT_EQ(wheel->items[1]->gameObject()->name(), "Item1");
  EXPECT_EQ(wheel->highlight, engine::Color(1, 0, 0, 1));
  auto radial = rig.GetComponent<ui::RadialLayoutGroup>();
  ASSERT_TRUE(radial);
  EXPECT_FLOAT_EQ(radial->stepAngle, 45.0f);
  EXPECT_FALSE(radial->clockwise);
  auto objective = rig.GetComponent<settings::ObjectivePoint>();
  ASSERT_TRUE(objective);
  EXPECT_EQ(objective->team, 2);
  EXPECT_EQ(objective->label, "B");
  // These are plain tests without a fixture, so nothing else here removes the built objects.
  for (auto& root : roots) engine::Object::DestroyImmediate(root.get());

  auto map = engine::SerializedAsset::ReadFile(kestrel::testing::SourceDir() / "data" / "Resources" / "Battle" / "maps" /
                                               "depot" / "MapData.asset");
  ASSERT_NE(map, nullptr);
  // The asset is created through its base type, and the cast proves that the file names the
  // expected class. The unique pointer keeps ownership; mapData merely borrows and is valid as
  // long as data lives.
  std::unique_ptr<engine::ScriptableObject> data = map->CreateSettings();
  auto* mapData = dynamic_cast<ui::MapDataAsset*>(data.get());
  ASSERT_NE(mapData, nullptr);
  // Guards the access to floors[1] on the next line.
  ASSERT_EQ(mapData->asset.floors.size(), 4u);
  EXPECT_FLOAT_EQ(mapData->asset.floors[1].baseHeight, 3.1f);
}

// A copy of a radar chart read from a file draws into its own graphic and
// labels: before, its labels could not be named in a file and a copy's stayed
// the template's, so the copy wrote its percentages into the template.
TEST(RegisteredTypesTest, ACopiedRadarChartDrawsIntoItsOwnGraphicAndLabels) {
  RegisterAsTheStartUpDoes();
  kestrel::testing::TempDir dir;
  const auto file = dir.path() / "Radar.prefab";
  // The chart has five label slots and gets six paths. Index 4 leads nowhere, and index 5 is past
  // the last slot although its object exists. The graphic path "." stands for the object that
  // carries the chart.
  std::ofstream(file) << R"({"kind": "prefab", "name": "Radar", "root": {"name": "Radar", "components": [
      {"type": "RadarGraphic"},
      {"type": "RadarChart", "fields": {"graphic": ".", "labels": ["L0", "L1", "L2", "L3", "Missing", "L0"]}}],
    "children": [
      {"name": "L0", "components": [{"type": "Text"}]}, {"name": "L1", "components": [{"type": "Text"}]},
      {"name": "L2", "components": [{"type": "Text"}]}, {"name": "L3", "components": [{"type": "Text"}]}]}})";
  auto asset = engine::SerializedAsset::ReadFile(file);
  ASSERT_NE(asset, nullptr);
  std::vector<engine::Ref<engine::GameObject>> roots;
  {
    kestrel::testing::LogCapture log;
    roots = asset->Instantiate();
    // One error for each of the two faults, so the four good labels and the graphic resolved
    // quietly.
    EXPECT_EQ(log.Count(engine::LogType::Error), 2u) << log.Dump();
    EXPECT_EQ(log.Count("slot 4 left empty"), 1u) << "the path that leads nowhere";
    EXPECT_EQ(log.Count("6 paths for 5 slots"), 1u) << "the path past the last slot";
  }
  ASSERT_EQ(roots.size(), 1u);
  engine::Ref<engine::GameObject> original = roots[0];
  auto template_ = original->GetComponent<ui::RadarChart>();
  ASSERT_TRUE(template_ && template_->graphic);
  // The label before the broken path is still filled, so one bad entry does not disturb its
  // neighbours.
  EXPECT_EQ(template_->labels[3]->gameObject()->name(), "L3");
  EXPECT_FALSE(template_->labels[4]);

  // References that point inside the copied hierarchy have to be redirected to the matching
  // objects of the copy; otherwise both charts would draw into the same labels.
  engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(original);
  auto chart = copy->GetComponent<ui::RadarChart>();
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->graphic.get(), copy->GetComponent<ui::RadarGraphic>().get());
  // Covers the four filled slots. Comparing the parent tells the copy's label from the template's,
  // which has the same name.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(chart->labels[i]) << i;
    EXPECT_EQ(chart->labels[i]->gameObject()->transform()->parent(), copy->transform()) << "the copy's own label " << i;
  }
  // The slot that was empty in the template stays empty in the copy.
  EXPECT_FALSE(chart->labels[4]);
  // A value of 0.5 is shown as "50" once Refresh has written the labels. Refresh must also cope
  // with the empty fifth label.
  chart->SetValue(1, 0.5f);
  chart->Refresh();
  EXPECT_EQ(chart->labels[1]->text(), "50");
  // The graphic gets all five values, the one without a label included, while the template's
  // graphic still has none.
  EXPECT_EQ(chart->graphic->GetCount(), 5);
  EXPECT_EQ(template_->labels[1]->text(), "") << "the template's label keeps its text";
  EXPECT_EQ(template_->graphic->GetCount(), 0);
  // The copy is not among the roots, so it needs its own destroy call.
  engine::Object::DestroyImmediate(copy.get());
  for (auto& root : roots) engine::Object::DestroyImmediate(root.get());
}

}  // namespace
}  // namespace kestrel::app
