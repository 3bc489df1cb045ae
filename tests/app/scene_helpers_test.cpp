/*
 * Checks small scene parts: zones, spawned lists, switches, renderer groups, result music and a
 * platform overlay. Most are written as prefab text, where the types are registered first, the
 * text is parsed and instantiated, and state is read directly or after a frame has run. Refused
 * input is seen through the captured log and through what stays empty. The grid, the resource root
 * and the music emitter are shared by the process, so the tests that use them release or reset
 * them at the end.
 */
#include "app/SphereVolume.h"

#include "app/PlatformServiceOverlay.h"
#include "app/boot/MemoryOverlay.h"

#include <gtest/gtest.h>

#include "app/boot/MusicState.h"
#include "app/boot/RendererGroup.h"
#include "app/boot/ScenePartTypes.h"
#include "battle/SceneSwitches.h"
#include "battle/SpawnedItemList.h"
#include "engine/Resources.h"
#include "engine/EngineFixture.h"
#include "engine/RenderComponents.h"
#include "engine/SerializedAsset.h"
#include "platform/SoundEngine.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "util/TeamRegistry.h"
#include "world/grid/PointObserver.h"
#include "world/grid/SphereVolume.h"
#include "world/grid/VolumeGrid.h"
#include "world/level/LevelComponents.h"

namespace kestrel::app {
namespace {

class SceneHelpersTest : public engine::testing::EngineTest {};

// An observer reduced to its points. GetWorldPoints hands out the address of the member, so a test
// can change points between two questions without making a new observer.
struct Points final : world::IGridObserver {
  std::vector<engine::Vector3> points;
  std::vector<std::string> tags;
  const std::vector<std::string>& GetTags() const override { return tags; }
  void OnZoneEntered(world::TagList&) override {}
  void OnZoneExited(world::TagList&) override {}
  engine::Vector3 GetPosition() const override { return {}; }
  engine::Vector3 GetLastPosition() const override { return {}; }
  void SetLastPosition(engine::Vector3) override {}
  const std::vector<engine::Vector3>* GetWorldPoints() override { return &points; }
};

TEST_F(SceneHelpersTest, TheSphereTakesTheLargestScaleAndItsSurfaceIsOutside) {
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("Sphere");
  go->transform()->SetPosition({10, 0, 0});
  // The three factors differ so the test can tell which one counts: the largest, 3, times the
  // radius 0.5 gives 1.5. The centre offset is not scaled, since its y of 1 stays 1 although the y
  // scale is 3.
  go->transform()->SetLocalScale({1, 3, 2});
  auto sphere = go->AddComponent<world::SphereVolume>();
  sphere->centerOffset = {0, 1, 0};
  sphere->SetRadius(0.5f);
  EXPECT_FLOAT_EQ(sphere->GetWorldRadius(), 1.5f);
  EXPECT_FLOAT_EQ(sphere->GetWorldCenter().y, 1.0f);
  // The centre is at x = 10, so the surface lies at 11.5. A point there is outside, and one at
  // 11.49 is inside.
  EXPECT_FALSE(sphere->ContainsPoint(11.5f, 1, 0)) << "exactly on the surface";
  EXPECT_TRUE(sphere->ContainsPoint(11.49f, 1, 0));

  Points observer;
  EXPECT_FALSE(sphere->ContainsAny(nullptr));
  EXPECT_FALSE(sphere->ContainsAny(&observer)) << "no points";
  // The first point is about 10 units away and outside. The second is 1 above the centre (10, 1,
  // 0) and within 1.5, so a single point inside is enough.
  observer.points = {{0, 0, 0}, {10, 2, 0}};
  EXPECT_TRUE(sphere->ContainsAny(&observer));
  EXPECT_TRUE(sphere->ContainsAny(&observer));
  EXPECT_EQ(sphere->GetFound().size(), 1u) << "found once however often asked";
  // Refresh forgets the found observers only while alwaysEvaluate is set. Without it the earlier
  // result has to last, because the zone is not asked again until it moves.
  sphere->alwaysEvaluate = false;
  sphere->Refresh();
  EXPECT_EQ(sphere->GetFound().size(), 1u) << "kept while the zone evaluates only when it moves";
  sphere->alwaysEvaluate = true;
  sphere->Refresh();
  EXPECT_TRUE(sphere->GetFound().empty());
  // The observer can be found again after the refresh. Release is then tested with both a found
  // observer and a tag present, so that emptying each of them shows.
  sphere->AddTag("Player");
  EXPECT_TRUE(sphere->ContainsAny(&observer));
  sphere->Release();
  EXPECT_TRUE(sphere->GetFound().empty());
  EXPECT_TRUE(sphere->GetTagList().empty());
}

// A level's sphere zone and a character's observer as their files write them:
// the zone is placed where its object stands once enabled, and the grid reports
// the observer's points coming in and going out.
TEST_F(SceneHelpersTest, ASceneZoneSeesACharactersObserverComeAndGoThroughTheGrid) {
  // Registration comes before the files are instantiated, because the components are named there
  // by type.
  RegisterScenePartTypes();
  world::RegisterLevelComponents();
  auto zoneFile = engine::SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Zone",
      "position": [6, 1, 7], "scale": [3, 3, 3],
      "components": [{"type": "SphereVolume", "fields": {"Tags": ["Character"]}}]}})", "zone.prefab");
  auto agentFile = engine::SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Agent",
      "components": [{"type": "ObserverTagSet", "fields": {"Tags": ["Character"]}},
                     {"type": "PointObserver", "fields": {"Points": [[0, 0.3, 0], [0, 1.5, 0]]}}]}})", "agent.prefab");
  ASSERT_NE(zoneFile, nullptr);
  ASSERT_NE(agentFile, nullptr);
  kestrel::testing::LogCapture log;
  auto zone = zoneFile->Instantiate(nullptr).at(0)->GetComponent<world::SphereVolume>();
  auto agent = agentFile->Instantiate(nullptr).at(0);
  auto observer = agent->GetComponent<world::PointObserver>();
  ASSERT_TRUE(zone);
  ASSERT_TRUE(observer);
  // The file gives no radius, so this comes from a default of 0.5 times the scale of 3.
  EXPECT_FLOAT_EQ(zone->GetWorldRadius(), 1.5f);
  EXPECT_EQ(zone->GetWorldCenter(), (engine::Vector3{6, 1, 7}));
  ASSERT_EQ(observer->GetWorldPoints()->size(), 2u);

  auto& grid = world::VolumeGrid::GetInstance();
  std::vector<std::string> seen;
  // Both callbacks hold seen by reference, so grid passes that can reach them must run while this
  // test's locals are alive.
  observer->SetEnterCallback([&](world::TagList*) { seen.push_back("in"); });
  observer->SetExitCallback([&](world::TagList*) { seen.push_back("out"); });
  // The zone is centred on (6, 1, 7) with radius 1.5. At the origin both points are far off. At x
  // = 6 they are 0.7 and 0.5 from the centre, which gives "in". At 6.5 they are still inside,
  // about 0.86 and 0.71, and nothing is reported again. At x = 10 they are at least 4 away, which
  // gives "out".
  for (engine::Vector3 at : {engine::Vector3{0, 0, 0}, {6, 0, 7}, {6.5f, 0, 7}, {10, 0, 7}}) {
    agent->transform()->SetPosition(at);
    Frame();
    // The pass comes after the move and the frame, so it judges the observer at its new place.
    grid.RunPass();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"in", "out"}));

  // A point list with a bad point places none and is refused.
  auto bad = engine::SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Bad",
      "components": [{"type": "ObserverTagSet"}, {"type": "PointObserver", "fields": {"Points": [[0, 1, 0], [0, 1]]}}]}})",
                                            "bad.prefab");
  ASSERT_NE(bad, nullptr);
  auto refused = bad->Instantiate(nullptr).at(0)->GetComponent<world::PointObserver>();
  ASSERT_TRUE(refused);
  // The second point has two numbers instead of three. The valid first one is dropped with it, so
  // an observer never works with half of its list.
  EXPECT_TRUE(refused->GetWorldPoints()->empty());
  EXPECT_GE(log.Count("Points"), 1u);
  // The grid is shared by the process, so it is released before another test uses it.
  grid.Release();
}

// The sample drill board as a scene holds it: its list's pool is the item prefab named by path, so
// it grows with that prefab's instances; a pool path naming nothing is told and the list stays empty.
// The scene switch beside it turns its named child off and on.
TEST_F(SceneHelpersTest, ASceneListGrowsFromItsPoolPathAndASceneSwitchTurnsItsNamedChild) {
  RegisterScenePartTypes();
  // The resource root is process-wide. It is kept here and put back at the end, so later tests
  // find the folder they expect.
  const std::filesystem::path before = engine::Resources::Root();
  engine::Resources::SetRoot(kestrel::testing::SourceDir() / "data" / "Resources");
  auto file = engine::SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Drill", "children": [
      {"name": "Board", "components": [{"type": "SpawnedItemList", "fields": {"container": "Items", "pool": "ui/drill/DrillItem"}}],
       "children": [{"name": "Items"}]},
      {"name": "Stray", "components": [{"type": "SpawnedItemList", "fields": {"container": "Items", "pool": "ui/drill/Nothing"}}],
       "children": [{"name": "Items"}]},
      {"name": "Switches", "components": [{"type": "SceneObjectSwitch"}], "children": [{"name": "Gate"}]}]}})",
                                             "drill.prefab");
  ASSERT_NE(file, nullptr);
  kestrel::testing::LogCapture log;
  auto root = file->Instantiate(nullptr).at(0);
  Frame();
  auto list = root->transform()->Find("Board")->gameObject()->GetComponent<battle::SpawnedItemList>();
  ASSERT_TRUE(list);
  list->SetCount(2);
  ASSERT_EQ(list->GetCount(), 2);
  // Index 1 is the second of the two items, so the last one made is checked to hang under the
  // container too.
  EXPECT_EQ(list->GetItem(1)->parent(), list->container);
  // Searching from position 0 only makes this a test for a leading "DrillItem", so a suffix added
  // to an instance's name does not matter.
  EXPECT_EQ(list->GetItem(1)->gameObject()->name().rfind("DrillItem", 0), 0u) << list->GetItem(1)->gameObject()->name();

  auto stray = root->transform()->Find("Stray")->gameObject()->GetComponent<battle::SpawnedItemList>();
  ASSERT_TRUE(stray);
  EXPECT_GE(log.Count("'ui/drill/Nothing'"), 1u);
  // With no pool there is nothing to copy, so asking for one item leaves the count at 0.
  stray->SetCount(1);
  EXPECT_EQ(stray->GetCount(), 0);

  battle::SceneObjectSwitch* sceneSwitch = battle::SceneObjectSwitch::GetInstance();
  ASSERT_NE(sceneSwitch, nullptr);
  auto gate = root->transform()->Find("Switches/Gate")->gameObject();
  sceneSwitch->SetActive("Gate", false);
  EXPECT_FALSE(gate->activeSelf());
  sceneSwitch->SetActive("Gate", true);
  // The gate has just been turned on, so an unknown name that wrongly affected it would show in
  // the next check.
  sceneSwitch->SetActive("Elsewhere", false);
  EXPECT_TRUE(gate->activeSelf()) << "a name the switch does not hold turns nothing off";
  // The items and the scene are taken down, and a frame runs to carry out the deferred
  // destruction, before the resource root changes back.
  list->SetCount(0);
  engine::Object::Destroy(root);
  Frame();
  engine::Resources::SetRoot(before);
}

TEST_F(SceneHelpersTest, APropGroupStartsCombinedAndSwitchesItsPartsRenderers) {
  RegisterScenePartTypes();
  engine::RegisterRenderComponents();
  auto file = engine::SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Frame",
      "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"},
                     {"type": "RendererGroup", "fields": {"meshKey": 7, "parts": [
                       {"object": "A", "cost": 50, "first": 0, "count": 6}, {"object": "B", "cost": 50},
                       {"object": "Gone", "cost": 1}]}}],
      "children": [{"name": "A", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]},
                   {"name": "B", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]}]}})",
                                             "group.prefab");
  ASSERT_NE(file, nullptr);
  kestrel::testing::LogCapture log;
  auto root = file->Instantiate(nullptr).at(0);
  auto group = root->GetComponent<RendererGroup>();
  ASSERT_TRUE(group);
  // A part whose object is missing is left out, with the path named.
  ASSERT_EQ(group->parts.size(), 2u);
  EXPECT_EQ(group->parts[0].b, 6);
  EXPECT_GE(log.Count("'Gone'"), 1u);
  // The parts are already resolved by the instantiation above. The renderers are looked at only
  // after a frame, once the group has started.
  Frame();
  auto own = root->GetComponent<engine::MeshRenderer>();
  auto a = root->transform()->Find("A")->gameObject()->GetComponent<engine::MeshRenderer>();
  auto b = root->transform()->Find("B")->gameObject()->GetComponent<engine::MeshRenderer>();
  // Reads the renderers anew at each call, in the order combined mesh, A, B.
  auto state = [&] { return std::vector<bool>{own->enabled(), a->enabled(), b->enabled()}; };
  // Started: the combined mesh shows and the parts' own renderers are off.
  EXPECT_FALSE(group->individual());
  EXPECT_EQ(state(), (std::vector<bool>{true, false, false}));
  group->SetIndividual(true);
  EXPECT_EQ(state(), (std::vector<bool>{false, true, true}));
  // Hidden while individual: only the parts go off; shown again in combined form, only the combined mesh.
  group->SetShown(false);
  EXPECT_EQ(state(), (std::vector<bool>{false, false, false}));
  // Changing the form while hidden is remembered but shows nothing. Only SetShown(true) brings up
  // a renderer, and it follows the form chosen last.
  group->SetIndividual(false);
  EXPECT_EQ(state(), (std::vector<bool>{false, false, false}));
  group->SetShown(true);
  EXPECT_EQ(state(), (std::vector<bool>{true, false, false}));

  // Malformed part lists are refused whole.
  for (const char* parts : {R"("A")", R"([{"cost": 5}])", R"([{"object": "A", "cost": -1}])",
                            R"([{"object": "A", "count": "six"}])"}) {
    auto bad = engine::SerializedAsset::Parse(std::string(R"({"kind": "prefab", "root": {"name": "Bad",
        "components": [{"type": "RendererGroup", "fields": {"parts": )") + parts + R"(}}],
        "children": [{"name": "A"}]}})", "bad.prefab");
    ASSERT_NE(bad, nullptr) << parts;
    // The component itself is still created. Only its list is refused, so the object stays usable
    // with no parts.
    auto refused = bad->Instantiate(nullptr).at(0)->GetComponent<RendererGroup>();
    ASSERT_TRUE(refused) << parts;
    EXPECT_TRUE(refused->parts.empty()) << parts;
  }
  // The capture has run since the first prefab, so the part left out there counts along with the
  // four refused lists.
  EXPECT_GE(log.Count("parts"), 5u);
}

TEST_F(SceneHelpersTest, TheResultMusicFollowsTheAheadFlag) {
  platform::SoundEngine::Install(nullptr);
  MusicState::SetEmitter(engine::GameObject::Create("Music"));
  util::TeamRegistry teams;
  teams.SetAhead(false);  // a result of 1 to 3
  ResultMusic::Play(&teams);
  teams.SetAhead(true);
  ResultMusic::Play(&teams);
  std::vector<uint32_t> ids;
  for (const auto& p : platform::SoundEngine::StandIn()->posted()) ids.push_back(p.eventId);
  EXPECT_EQ(ids, (std::vector<uint32_t>{platform::SoundIdFromName("play_music_result_lose"),
                                        platform::SoundIdFromName("play_music_result_win")}));
  kestrel::testing::LogCapture log;
  // Without a registry there is no result to choose by: one error is logged and nothing is posted,
  // so the list keeps its two entries.
  ResultMusic::Play(nullptr);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(platform::SoundEngine::StandIn()->posted().size(), 2u);
  MusicState::SetEmitter(nullptr);
}

// Stands for the platform service with values the test can change between passes. Start only
// counts, which is how a press of the retry button is noticed.
struct FakeInfo final : IPlatformInfo {
  std::string prefix, a, b;
  int requests = 0, retries = 0;
  void Request(const std::string&) override { ++requests; }
  std::string GetResultA() override { return prefix; }
  std::string GetResult() override { return a; }
  std::string GetResultB() override { return b; }
  void Start() override { ++retries; }
};

TEST_F(SceneHelpersTest, ThePlatformOverlayShowsTheServicesValuesAndRetriesWhileOneIsMissing) {
  auto overlay = engine::GameObject::Create("Overlay")->AddComponent<PlatformServiceOverlay>();
  Frame();
  // The labels belong to the latest pass. One was drawn here and two are counted further down, so
  // earlier passes do not add up.
  engine::ImmediateGui::RunPass();
  ASSERT_EQ(engine::ImmediateGui::Labels().size(), 1u);
  EXPECT_EQ(engine::ImmediateGui::Labels()[0].text, PlatformServiceOverlay::kNoServiceText);

  FakeInfo info;
  overlay->SetService(&info);
  // A service is set now but its values are empty, which gives the waiting text instead of the one
  // for no service.
  engine::ImmediateGui::RunPass();
  EXPECT_EQ(engine::ImmediateGui::Labels()[0].text, PlatformServiceOverlay::kWaitingText);
  // The prefix is cut from the value before it is shown: "p:phone" with "p:" leaves "phone". The
  // second value is still empty, so its label says it is missing and the retry button remains.
  info.prefix = "p:";
  info.a = "p:phone";
  // The click is given before the pass, and the retry count is read after it.
  engine::ImmediateGui::Click(PlatformServiceOverlay::kRetryText);
  engine::ImmediateGui::RunPass();
  ASSERT_EQ(engine::ImmediateGui::Labels().size(), 2u);
  EXPECT_EQ(engine::ImmediateGui::Labels()[0].text, std::string(PlatformServiceOverlay::kFirstPrefix) + "phone");
  EXPECT_EQ(engine::ImmediateGui::Labels()[1].text,
            std::string(PlatformServiceOverlay::kSecondPrefix) + PlatformServiceOverlay::kMissingText);
  EXPECT_EQ(info.retries, 1);
  info.b = "p:key";
  engine::ImmediateGui::RunPass();
  EXPECT_TRUE(engine::ImmediateGui::Buttons().empty()) << "no retry once both are there";
  // The overlay was given the address of a local object, so it has to let go of it before the test
  // returns.
  overlay->SetService(nullptr);
}

}  // namespace
}  // namespace kestrel::app
