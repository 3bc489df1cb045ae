// The sample battle map (data/bundles/maps/Maps/depot) as the battle loads it: its
// geometry on the game's layers, every level kind with its references and
// assets resolved, the indoor floors, and shots and sight lines that stop at
// its walls under the sample battle settings' masks.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "battle/commands/CommandCenter.h"
#include "battle/features/FeatureComponents.h"
#include "battle/manager/SceneEffects.h"
#include "battle/util/LevelActivity.h"
#include "battle/util/HitProbe.h"
#include "config/SampleTables.h"
#include "ecs/instances/GameComponents.h"
#include "settings/ConfigText.h"
#include "world/GameMain.h"
#include "world/level/MapAreaVolume.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/LightmapSettings.h"
#include "engine/Lighting.h"
#include "engine/RenderComponents.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "render/CombinedMeshGroup.h"
#include "render/culling/RayCulledRenderer.h"
#include "render/culling/VisibilityManager.h"
#include "render/props/LevelMarkers.h"
#include "settings/BattleSettings.h"
#include "settings/GameLayers.h"
#include "support/LogCapture.h"
#include "support/ResourceFolderSource.h"
#include "world/GameLayers.h"
#include "world/grid/PointObserver.h"
#include "world/grid/SphereVolume.h"
#include "world/grid/VolumeGrid.h"
#include "world/level/BarricadeSlot.h"
#include "world/level/TraversalAnchor.h"
#include "render/scenery/OcclusionZone.h"
#include "engine/ComponentRegistry.h"
#include "world/level/BoardApproachFinder.h"
#include "world/level/BreakableSceneObject.h"
#include "world/level/InteractPoint.h"
#include "world/level/LevelCensus.h"
#include "world/level/LevelComponents.h"
#include "world/rope/LookRotator.h"
#include "world/level/LevelFixture.h"
#include "world/level/MountVolume.h"
#include "world/level/PieceWall.h"
#include "world/level/RegionVolume.h"
#include "world/objects/DestructibleProp.h"
#include "world/queries/PhysicsQuery.h"
#include "render/scene/LightmapSet.h"
#include "world/rope/RopeArea.h"
#include "world/rope/RopeTarget.h"
#include "world/rope/RopeWall.h"
#include "world/walls/DestructibleWall.h"
#include "world/walls/WallSegment.h"

namespace kestrel::world::testing {
namespace {

using engine::Ref;
using engine::Vector3;

class DepotMapTest : public LevelTest {
 protected:
  DepotMapTest() {
    // The program's own settings and assets.
    Resources::UnloadAll();
    Resources::SetRoot(std::string(KESTREL_DATA_DIR) + "/Resources");
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    render::RegisterCullingComponents();
    RegisterWallComponents();
    RegisterLevelComponents();
    engine::ComponentRegistry::Register<util::OcclusionZone>("OcclusionZone");
    engine::ComponentRegistry::Register<render::CombinedMeshGroup>("CombinedMeshGroup");
    render::LightmapSet::Register();
    settings::RegisterFeatureComponents();  // the scene's sound emitters
    ecs::RegisterAuthoredComponents();     // the generator's entity
    GameLayers::ApplyCollisionMatrix();
    engine::SceneManager::SetBuildScenes({std::string(KESTREL_DATA_DIR) + "/bundles/maps/Maps/depot/depot.scene"});
    // The map's areas read their rows from the program's tables.
    config::testing::LoadSampleTables();
  }
  ~DepotMapTest() override {
    engine::SceneManager::SetBuildScenes({});
    config::ConfigTables::Clear();
  }

  void Load() {
    kestrel::testing::LogCapture log;
    ASSERT_TRUE(engine::SceneManager::LoadScene("depot", engine::LoadSceneMode::Additive).IsValid());
    Frame();  // everything starts
    engine::Physics::SyncTransforms();
    // The looping effects of the map's props come from the battle bundle, which is no part of the folder;
    // the prop group, its culling entry, its lintel's float driver and the scene switch are the application's
    // components, registered above this layer.
    auto expected = [](const std::string& line) {
      for (const char* part : {"no looping effect prefab at effects/", "'RendererGroup'", "'ShaderFloatDriver'",
                               "'VisibilityCullingEntry'", "'SceneObjectSwitch'"})
        if (line.find(part) != std::string::npos) return true;
      return false;
    };
    std::istringstream lines(log.Dump());
    std::string line, errors;
    while (std::getline(lines, line))
      if (line.rfind("0: ", 0) == 0 && !expected(line)) errors += line + "\n";
    EXPECT_EQ(errors, "");
  }
  static const settings::BattleSettings& Settings() { return settings::BattleSettings::GetInstance(); }
  static Ref<engine::GameObject> Named(const char* name) { return engine::GameObject::Find(name); }

  // What the program loads through its asset provider comes from the same folder.
  kestrel::testing::ResourceFolderScope assets_;
};

// The map carries its baked lighting without lightmap textures: loading it sets the ambient probe and
// gives the sun its bake results back, and leaves the global lightmap list as it was.
TEST_F(DepotMapTest, TheMapsBakedLightingSetsTheAmbientProbeAndTheSunsBakeResultsAndNoLightmapSlot) {
  engine::RenderSettings::Reset();
  engine::LightmapSettings::SetLightmaps({});
  ASSERT_NO_FATAL_FAILURE(Load());
  Ref<engine::GameObject> lighting = Named("DepotRoot/Lighting");
  ASSERT_TRUE(lighting);
  Ref<render::LightmapSet> set = lighting->GetComponent<render::LightmapSet>();
  ASSERT_TRUE(set);
  const engine::SphericalHarmonicsL2& probe = engine::RenderSettings::ambientProbe();
  EXPECT_FLOAT_EQ(probe(0, 0), 0.62f);
  EXPECT_FLOAT_EQ(probe(1, 2), 0.2f);
  EXPECT_FLOAT_EQ(probe(2, 1), 0.08f);
  ASSERT_TRUE(set->lights);
  ASSERT_EQ(set->lights->size(), 1u);
  Ref<engine::Light> sun = Named("DepotRoot/Lighting/Sun")->GetComponent<engine::Light>();
  ASSERT_TRUE(sun);
  EXPECT_EQ(set->lights->front().light.get(), sun.get());
  EXPECT_TRUE(sun->bakingOutput.isBaked);
  EXPECT_EQ(sun->bakingOutput.lightmapBakeType, 2);
  EXPECT_EQ(sun->bakingOutput.occlusionMaskChannel, 0);
  EXPECT_EQ(sun->bakingOutput.mixedLightingMode, 1);
  ASSERT_TRUE(set->meshes);
  ASSERT_EQ(set->meshes->size(), 1u);
  EXPECT_EQ(set->meshes->front().renderer.get(),
            Named("DepotRoot/Warehouse/BreachWall")->GetComponent<engine::Renderer>().get());
  EXPECT_EQ(set->meshes->front().lightmapIndex, render::LightmapSet::kNoLightmap);
  EXPECT_TRUE(engine::LightmapSettings::lightmaps().empty()) << "no textures, no slots";
  EXPECT_EQ(set->firstSlot, 0);
  const LevelCensus census = LevelCensus::OfScene("depot");
  EXPECT_EQ(census.lightingSets, 1);
  EXPECT_EQ(census.bakedLights, 1);
}

TEST_F(DepotMapTest, TheSampleMapHoldsEveryLevelKindWithItsReferencesResolved) {
  ASSERT_NO_FATAL_FAILURE(Load());
  const LevelCensus census = LevelCensus::OfScene("depot");
  EXPECT_GE(census.colliders, 60) << census.Describe();
  EXPECT_GE(census.triggers, 3) << "the barricade slots' triggers";
  // The warehouse is an occlusion zone, and the local player starts inside it.
  const auto zones = engine::Player::Current().FindObjectsOfType<util::OcclusionZone>();
  ASSERT_EQ(zones.size(), 1u);
  Ref<engine::Collider> zone = zones[0]->GetComponent<engine::Collider>();
  ASSERT_TRUE(zone);
  EXPECT_TRUE(zone->isTrigger());
  EXPECT_TRUE(zone->bounds().Contains(Vector3(0, 1.6f, 0)));
  EXPECT_FALSE(zone->bounds().Contains(Vector3(10.5f, 1.6f, 0.2f))) << "the yard is outside";

  const auto slots = engine::Player::Current().FindObjectsOfType<BarricadeSlot>();
  ASSERT_EQ(slots.size(), 3u);
  for (const auto& slot : slots) {
    ASSERT_TRUE(slot->GetData()) << slot->gameObject()->name();
    EXPECT_NE(slot->GetData()->GetGeometry(), nullptr) << "the board prefab with its mesh, by path";
    EXPECT_TRUE(slot->GetTrigger()) << "made when the slot starts";
    EXPECT_EQ(slot->GetState(), 0);
    Ref<BoardApproachFinder> finder = slot->gameObject()->GetComponent<BoardApproachFinder>();
    ASSERT_TRUE(finder);
    EXPECT_EQ(finder->slot.get(), slot.get());
  }
  EXPECT_NEAR(Named("DepotRoot/Barricades/Barricade_SouthDoor")->GetComponent<BarricadeSlot>()->GetData()->GetBoardSize().y, 2.2f, 1e-4f);

  Ref<PieceWall> partition = Named("DepotRoot/Warehouse/Partition")->GetComponent<PieceWall>();
  ASSERT_TRUE(partition);
  EXPECT_EQ(partition->GetId(), 401);
  for (int row = 1; row <= 2; ++row) {  // rows count from 1: names "_0_" and "_1_"
    std::shared_ptr<PieceRow> r;
    ASSERT_TRUE(partition->TryGetRow(row, r)) << row;
    EXPECT_EQ(r->wall.get(), partition.get());
    EXPECT_EQ(r->pieces.size(), 3u);
  }
  EXPECT_TRUE(Context().GetSceneProp<DestructibleWall>(501)) << "the breach wall by its id";

  Ref<RopeWall> wall = RopeAreaRegistry::FindWall(1);
  ASSERT_TRUE(wall) << "the east rope wall in the scene's registry";
  EXPECT_EQ(wall->GetTargets().size(), 6u) << "ground, both windows, roof, railing, indoors";
  // The roof's railing is a line of its own, above the eave.
  EXPECT_GT(wall->GetData().rail.start.y, wall->GetData().eave.start.y);
  // Its outline is authored as a flat mesh: the border of its two triangles, in their winding, in the plane.
  ASSERT_EQ(wall->GetData().outlines.size(), 1u);
  EXPECT_EQ(wall->GetData().outlines[0].points,
            (std::vector<engine::Vector3>{{-6, 0, 0}, {6, 0, 0}, {6, 6.25f, 0}, {-6, 6.25f, 0}}));
  // The rope hangs from the span: the wall's top line, at the eave.
  EXPECT_FLOAT_EQ(wall->GetSpanStart().y, wall->GetData().eave.start.y);
  EXPECT_FLOAT_EQ(wall->GetSpanEnd().y, wall->GetData().eave.end.y);
  EXPECT_TRUE(wall->ContainsPlanePoint(3, 2)) << "on the wall";
  EXPECT_FALSE(wall->ContainsPlanePoint(3, 7)) << "above the eave";
  EXPECT_EQ(engine::LayerMask::LayerToName(wall->GetTargets()[0]->gameObject()->layer()), "RopeMarker");

  EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag("Respawn").size(), 10u) << "five per side";
  EXPECT_EQ(engine::Player::Current().FindObjectsOfType<BreakableSceneObject>().size(), 2u);
  EXPECT_TRUE(Named("DepotRoot/Props/Forklift_Seat")->GetComponent<MountVolume>());
  EXPECT_EQ(Named("DepotRoot/Props/Switchboard")->GetComponent<InteractPoint>()->GetTargetId(), 701);
  // The loading dock's anchor: its upper side is its first box, its points on the dock's face and top.
  Ref<engine::GameObject> dockObject = Named("DepotRoot/Cover/LoadingDock/DockAnchor");
  ASSERT_TRUE(dockObject);
  Ref<TraversalAnchor> dock = dockObject->GetComponent<TraversalAnchor>();
  ASSERT_TRUE(dock);
  EXPECT_EQ(dock->GetId(), 801);
  ASSERT_TRUE(dock->ownCollider) << "the upper side's box";
  EXPECT_EQ(dock->ownCollider.get(), dockObject->GetComponents<engine::BoxCollider>()[0].get());
  EXPECT_NEAR(dock->GetRaisedPoint().y - dock->GetBasePoint().y, 0.6f, 1e-4f);

  // What the charge, impact and thrown-object code read off the breach wall, the barrels and the crates.
  Ref<engine::GameObject> breach = Named("DepotRoot/Warehouse/BreachWall");
  ASSERT_TRUE(breach);
  ASSERT_TRUE(breach->GetComponent<render::DestructibleSurface>());
  EXPECT_EQ(breach->GetComponent<render::DestructibleSurface>()->GetSurfaceType(), 3);
  battle::ImpactSurface::Surface surface;
  ASSERT_TRUE(breach->GetComponent<battle::ImpactSurface>());
  EXPECT_TRUE(breach->GetComponent<battle::ImpactSurface>()->TryGetSurface(nullptr, surface));
  EXPECT_EQ(surface.kind, 3);
  EXPECT_TRUE(surface.allowDecal);
  EXPECT_TRUE(Named("DepotRoot/Warehouse/BreachWall/ChargeSpot")->GetComponent<render::ExplosiveSurfaceMarker>());
  for (const auto& barrel : engine::Player::Current().FindObjectsOfType<BreakableSceneObject>())
    EXPECT_EQ(barrel->GetComponent<render::ObjectTypeTag>()->GetObjectType(), 1) << barrel->gameObject()->name();
  EXPECT_EQ(engine::Player::Current().FindObjectsOfType<battle::SurfaceKindMarker>().size(), 4u) << "the yard's crates";
}

TEST_F(DepotMapTest, TheGroundStairsAndIndoorFloorsAreWhereQueriesLookForThem) {
  ASSERT_NO_FATAL_FAILURE(Load());
  const int ground = Settings().PhysicsQuerySettings.GroundLayers;
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({0, 10, -20}, {0, -1, 0}, hit, 20, ground, engine::Physics::QTI::Ignore));
  EXPECT_NEAR(hit.point.y, 0, 1e-3f) << "the yard";
  ASSERT_TRUE(engine::Physics::Raycast({2, 5.5f, 2}, {0, -1, 0}, hit, 20, ground, engine::Physics::QTI::Ignore));
  EXPECT_NEAR(hit.point.y, 3.25f, 1e-3f) << "the upper floor";
  ASSERT_TRUE(engine::Physics::Raycast({-7.1f, 5.5f, -2}, {0, -1, 0}, hit, 20, ground, engine::Physics::QTI::Ignore));
  EXPECT_GT(hit.point.y, 0.5f) << "a step of the stairs";
  EXPECT_LT(hit.point.y, 3.0f);

  const int indoor = 1 << engine::LayerMask::NameToLayer("IndoorVolume");
  ASSERT_GE(engine::LayerMask::NameToLayer("IndoorVolume"), 0);
  EXPECT_TRUE(engine::Physics::CheckSphere({0, 0, 0}, 0.05f, indoor, engine::Physics::QTI::Ignore));
  EXPECT_TRUE(engine::Physics::CheckSphere({0, 3.25f, 0}, 0.05f, indoor, engine::Physics::QTI::Ignore));
  EXPECT_FALSE(engine::Physics::CheckSphere({0, 0, -20}, 0.05f, indoor, engine::Physics::QTI::Ignore));
  // The indoor boxes stop no shot and no body.
  EXPECT_FALSE(engine::Physics::CheckSphere({0, 1, 0}, 0.3f, Settings().PhysicsQuerySettings.CharacterLayers));
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(0, engine::LayerMask::NameToLayer("IndoorVolume")));
}

TEST_F(DepotMapTest, ShotsAndSightLinesStopAtTheWallsAndPassTheOpenings) {
  ASSERT_NO_FATAL_FAILURE(Load());
  const int shots = Settings().LayerMasks.ShotLayers;
  engine::RaycastHit hit;
  // From the yard at a point inside, behind the south wall.
  ASSERT_TRUE(engine::Physics::Raycast({4, 1.5f, -10}, {0, 0, 1}, hit, 20, shots));
  EXPECT_EQ(hit.collider->gameObject()->name(), "South_Ground_East");
  EXPECT_NEAR(hit.point.z, -6.15f, 1e-3f);
  ASSERT_TRUE(engine::Physics::Raycast({-20, 4.5f, 0}, {1, 0, 0}, hit, 30, shots));
  EXPECT_EQ(hit.collider->gameObject()->name(), "West_Upper");

  EXPECT_FALSE(PhysicsQuery::HasLineOfSight({4, 1.5f, -10}, {4, 1.5f, 0}));
  EXPECT_TRUE(PhysicsQuery::HasLineOfSight({0, 1.5f, -10}, {0, 1.5f, -4}));
  EXPECT_FALSE(PhysicsQuery::IsSightLineClear({-20, 1.5f, 3}, {-4, 1.5f, 5})) << "the west wall";
  EXPECT_TRUE(PhysicsQuery::IsSightLineClear({-20, 1.5f, 3}, {-7, 1.5f, 3})) << "through the west window";
}

// The game's shot probe on the map: a target in the open doorway is hit clean through the
// barricade slot's trigger boxes; a target behind a wall is hit with the wall seen first,
// and the impact lands on the wall's face.
TEST_F(DepotMapTest, ShotsPassTheDoorwayTriggersAndTheWallTakesTheImpactOfAShotBehindIt) {
  ASSERT_NO_FATAL_FAILURE(Load());
  auto target = [](Vector3 at) {
    Ref<engine::GameObject> t = engine::GameObject::Create("Target");
    t->SetLayer(battle::HitProbe::HitTargetLayer());
    t->SetTag("HitBody");
    t->transform()->SetPosition(at);
    t->AddComponent<engine::BoxCollider>()->SetSize({0.6f, 1.8f, 0.6f});
    t->AddComponent<battle::HitTargetView>();
    return t;
  };
  struct Shot {
    bool onTarget = false;
    bool worldSeen = false;
  };
  auto fire = [](Vector3 from, Vector3 direction) {
    Shot shot;
    battle::HitProbe::ProbeShot(
        [&](battle::HitTargetView*, const Ref<engine::Collider>&, const engine::RaycastHit&, int, bool worldSeen) {
          shot.onTarget = true;
          shot.worldSeen = worldSeen;
        },
        [] {}, false, from, direction, 40);
    return shot;
  };
  // The doorway holds the slot's trigger boxes: the ray would meet them before the target.
  engine::RaycastHit first;
  ASSERT_TRUE(engine::Physics::Raycast({0, 0.6f, -10}, {0, 0, 1}, first, 20, Settings().LayerMasks.ShotLayers,
                                       engine::QueryTriggerInteraction::Collide));
  ASSERT_TRUE(first.collider->isTrigger()) << first.collider->gameObject()->name();

  Ref<engine::GameObject> inDoor = target({0, 0.6f, -3});
  engine::Physics::SyncTransforms();
  const Shot clean = fire({0, 0.6f, -10}, {0, 0, 1});
  EXPECT_TRUE(clean.onTarget);
  EXPECT_FALSE(clean.worldSeen) << "a trigger box counted as a wall";
  engine::Object::Destroy(inDoor);

  Ref<engine::GameObject> behindWall = target({4, 0.6f, -3});
  engine::Physics::SyncTransforms();
  const Shot walled = fire({4, 0.6f, -10}, {0, 0, 1});
  EXPECT_TRUE(walled.onTarget);
  EXPECT_TRUE(walled.worldSeen) << "the south wall stands between";
  engine::RaycastHit wall;
  ASSERT_TRUE(engine::Physics::Raycast({4, 0.6f, -10}, {0, 0, 1}, wall, 20, Settings().LayerMasks.ShotLayers,
                                       engine::QueryTriggerInteraction::Ignore));
  EXPECT_EQ(wall.collider->gameObject()->name(), "South_Ground_East");
  engine::Object::Destroy(behindWall);
}

// The level's activity counts what happens to the map's barricades, piece walls and props, once each.
// The yard's zone stands still: the grid looks it up by the cells of its sphere's bounding box, which follow
// the sphere when it changes, and a character's observer walking in and out is seen both ways.
TEST_F(DepotMapTest, TheYardsStillZoneIsLookedUpByTheCellsOfItsSphere) {
  ASSERT_NO_FATAL_FAILURE(Load());
  Ref<SphereVolume> zone = Named("DepotRoot/Zone_NorthEastYard")->GetComponent<SphereVolume>();
  ASSERT_TRUE(zone);
  VolumeGrid& grid = VolumeGrid::GetInstance();
  EXPECT_TRUE(zone->IsStatic());
  EXPECT_TRUE(grid.IsRegistered(zone.get()));
  EXPECT_FALSE(grid.IsDynamic(zone.get()));
  EXPECT_FLOAT_EQ(zone->GetWorldRadius(), 1.5f) << "the radius 0.5 at the object's scale 3";
  const auto corners = [&] { return zone->GetPoints(); };
  ASSERT_EQ(corners().size(), 2u);
  EXPECT_LT(Vector3::Distance(corners()[0], Vector3(5.3f, -0.5f, 6.0f)), 1e-4f);
  EXPECT_LT(Vector3::Distance(corners()[1], Vector3(8.3f, 2.5f, 9.0f)), 1e-4f);

  auto agent = engine::GameObject::Create("Agent");
  agent->AddComponent<ObserverTagSet>()->AddTag("Character");
  auto observer = agent->AddComponent<PointObserver>();
  observer->AddPoint({0, 0.3f, 0});
  std::vector<std::string> seen;
  observer->SetEnterCallback([&](TagList*) { seen.push_back("in"); });
  observer->SetExitCallback([&](TagList*) { seen.push_back("out"); });
  const auto walkTo = [&](Vector3 at) {
    agent->transform()->SetPosition(at);
    Frame();
    grid.RunPass();
  };
  walkTo({0, 0, 0});
  walkTo({6.8f, 0, 7.5f});
  EXPECT_TRUE(zone->IsInside(observer.get()));
  EXPECT_EQ(zone->GetFound().size(), 1u);
  // Grown to a radius of 6, the zone reaches over cells its first box did not touch.
  zone->SetRadius(2);
  EXPECT_LT(Vector3::Distance(zone->GetPoints()[1], Vector3(12.8f, 7, 13.5f)), 1e-4f);
  walkTo({6.8f, 0, 30});
  // Back from afar into a cell only the grown box covers.
  walkTo({6.8f, 0, 12.5f});
  EXPECT_TRUE(zone->IsInside(observer.get()));
  EXPECT_EQ(seen, (std::vector<std::string>{"in", "out", "in"}));
  engine::Object::Destroy(agent);
  Frame();
  EXPECT_TRUE(zone->GetFound().empty()) << "an observer gone is no longer listed";
  grid.Release();
}

TEST_F(DepotMapTest, TheLevelActivityCountsBarricadesAndBreaksOnce) {
  ASSERT_NO_FATAL_FAILURE(Load());
  LiveAt(10);
  battle::LevelActivity::Reset();
  Ref<BarricadeSlot> slot = Named("DepotRoot/Barricades/Barricade_WestWindow")->GetComponent<BarricadeSlot>();
  ASSERT_TRUE(slot);
  battle::CommandCenter::SetStageA(slot.get(), 1);
  battle::CommandCenter::SetStageA(slot.get(), 1);  // no change, no second placement
  battle::CommandCenter::SetStageA(slot.get(), 0);
  {
    kestrel::testing::LogCapture quiet;  // the break effects want the battle's effect pools
    Named("DepotRoot/Warehouse/Partition")->GetComponent<PieceWall>()->BreakPieces(1, {0, 1});
    Named("DepotRoot/Warehouse/Partition")->GetComponent<PieceWall>()->BreakPieces(1, {0});  // already down
    Named("DepotRoot/Props/Barrel_1")->GetComponent<BreakableSceneObject>()->Break();
  }
  const battle::LevelActivity& seen = battle::LevelActivity::Current();
  EXPECT_EQ(seen.barricadesPlaced, 1);
  EXPECT_EQ(seen.barricadesBroken, 1);
  EXPECT_EQ(seen.piecesBroken, 2);
  // The partition's combined mesh follows on the next frame, once, with the pieces left standing.
  Ref<PieceWall> partition = Named("DepotRoot/Warehouse/Partition")->GetComponent<PieceWall>();
  ASSERT_TRUE(partition->GetCombinedMesh()) << "the partition draws its pieces as one mesh";
  EXPECT_EQ(seen.pieceWallRebuilds, 0);
  Frame();
  EXPECT_EQ(seen.pieceWallRebuilds, 1);
  EXPECT_EQ(partition->GetCombinedMesh()->Parts().size(), 4u);
  partition->RestorePieces(1, {0, 2});  // the third was standing
  EXPECT_EQ(seen.piecesRestored, 1);
  EXPECT_EQ(seen.objectsBroken, 1);
  EXPECT_EQ(seen.objectEffectsPlayed, 2) << "the barrel's effect set names two effects";
  EXPECT_EQ(seen.vaults, 0);
  battle::LevelActivity::Reset();
}

// A replay plays a board's changes again; the level counted them once, when they happened.
TEST_F(DepotMapTest, AReplayedBoardIsCountedOnlyWhenItHappened) {
  ASSERT_NO_FATAL_FAILURE(Load());
  LiveAt(10);
  battle::LevelActivity::Reset();
  Ref<BarricadeSlot> slot = Named("DepotRoot/Barricades/Barricade_SouthDoor")->GetComponent<BarricadeSlot>();
  ASSERT_TRUE(slot);
  kestrel::testing::LogCapture quiet;  // the break effects want the battle's effect pools
  battle::CommandCenter::SetStageA(slot.get(), 1);
  LiveAt(11);
  battle::CommandCenter::SetStageA(slot.get(), 0);
  LiveAt(12);
  Rewind(10.5f);
  EXPECT_EQ(slot->GetState(), 1) << "the rewind put the board back";
  PlayTo(12);
  EXPECT_EQ(slot->GetState(), 0);
  EXPECT_EQ(battle::LevelActivity::Current().barricadesPlaced, 1);
  EXPECT_EQ(battle::LevelActivity::Current().barricadesBroken, 1);
  LiveAt(12);
  battle::LevelActivity::Reset();
}

// The breach wall's blocks are its asset's fracture prefab, each a collider of its own: a hit on one
// breaks that one, and a ray passes where it stood while the other still stops it.
TEST_F(DepotMapTest, TheBreachWallsBlocksComeFromItsFracturePrefabAndAHitBreaksOne) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NE(render::VisibilityManager::GetInstance(), nullptr) << "the battle's, which rebuilds a changed wall's mesh";
  LiveAt(10);
  battle::LevelActivity::Reset();
  DestructibleWall* wall = Context().GetSceneProp<DestructibleWall>(501);
  ASSERT_NE(wall, nullptr);
  ASSERT_EQ(wall->GetColliders().size(), 2u) << "the fracture prefab's collider set";
  ASSERT_TRUE(wall->decalSettings) << "named by the scene";
  EXPECT_TRUE(wall->decalSettings->holeMaterial);
  EXPECT_TRUE(wall->decalSettings->crackPrefab) << "the sample names its crack prefabs";
  EXPECT_FLOAT_EQ(wall->decalSettings->crackScale, 0.15f);
  // Whole, the wall's renderer is one the visibility probe may hide; broken, it stays shown for good.
  Ref<render::RayCulledRenderer> culled = wall->GetComponent<render::RayCulledRenderer>();
  ASSERT_TRUE(culled) << "placed on the breach wall";
  EXPECT_EQ(LevelCensus::OfScene("depot").culledRenderers, 1);
  ASSERT_TRUE(culled->enabled());
  culled->SetHidden(true);
  {
    kestrel::testing::LogCapture quiet;  // the break effects want the battle's effect pools
    wall->HitBlock(1, {-2.5f, 1.5f, 2.9f});
    Frame();
  }
  EXPECT_EQ(battle::LevelActivity::Current().wallMeshesRebuilt, 1) << "the wall's renderer needs its material";
  EXPECT_TRUE(wall->GetColliders()[0]->enabled());
  EXPECT_FALSE(wall->GetColliders()[1]->enabled());
  EXPECT_EQ(battle::LevelActivity::Current().wallHits, 1);
  EXPECT_EQ(battle::LevelActivity::Current().wallBlocksBroken, 1);
  EXPECT_FALSE(culled->enabled()) << "a broken wall leaves the culling";
  EXPECT_FALSE(culled->IsHidden());
  EXPECT_TRUE(wall->GetComponent<engine::Renderer>()->enabled());
  EXPECT_EQ(battle::LevelActivity::Current().culledRenderersReleased, 1);
  engine::Physics::SyncTransforms();
  const int shots = Settings().LayerMasks.ShotLayers;
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({-3.5f, 1.5f, 0}, {0, 0, 1}, hit, 10, shots, engine::QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Block0");
  ASSERT_TRUE(engine::Physics::Raycast({-2.5f, 1.5f, 0}, {0, 0, 1}, hit, 10, shots, engine::QueryTriggerInteraction::Ignore));
  EXPECT_GT(hit.point.z, 3.5f) << "through the broken block, " << hit.collider->gameObject()->name();

  // The server's state with no value makes the wall whole: only the block that was down is counted.
  wall->ApplyStateValue(std::nullopt);
  EXPECT_TRUE(wall->GetColliders()[1]->enabled());
  EXPECT_EQ(battle::LevelActivity::Current().wallBlocksRepaired, 1);
  engine::Physics::SyncTransforms();
  ASSERT_TRUE(engine::Physics::Raycast({-2.5f, 1.5f, 0}, {0, 0, 1}, hit, 10, shots, engine::QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Block1") << "the repaired block stops the shot again";
  battle::LevelActivity::Reset();
}

// The map's areas join the main game's list at start, and a point is named by the first area that covers it:
// the floors inside the warehouse before the yard around it, which also takes the roof.
TEST_F(DepotMapTest, TheMapsAreasNameTheIndoorFloorsBeforeTheYardAroundThem) {
  const settings::ConfigText::TextSource previous = settings::ConfigText::GetTextSource();
  settings::ConfigText::SetTextSource([](int id) { return "text " + std::to_string(id); });
  ASSERT_NO_FATAL_FAILURE(Load());
  struct Case {
    const char* where;
    Vector3 point;
    const char* name;
  };
  for (const Case& c : {Case{"the ground floor", {-3, 1, 0}, "text 6701"}, Case{"the upper floor", {2, 4, -2}, "text 6702"},
                        Case{"the yard", {15, 1, 15}, "text 6703"}, Case{"the roof", {0, 6.5f, 0}, "text 6703"}}) {
    EXPECT_EQ(GameMain::FindAreaName(c.point).value_or("none"), c.name) << c.where;
  }
  EXPECT_FALSE(GameMain::FindAreaName({0, 40, 0})) << "above every area";
  const LevelCensus census = LevelCensus::OfScene("depot");
  EXPECT_EQ(census.mapAreas, 3) << census.Describe();
  EXPECT_EQ(census.areaNames, "text 6702, text 6701, text 6703") << "in the scene's order";
  // Their boxes only give the shape: no shot or character meets them.
  Ref<engine::Collider> yard = Named("DepotRoot/MapAreas/Area_Yard")->GetComponent<engine::Collider>();
  ASSERT_TRUE(yard);
  EXPECT_FALSE(yard->enabled());
  settings::ConfigText::SetTextSource(previous);
}

// Between battles the map goes and the unused assets are freed; the wall asset stays cached, so the next
// battle's wall must still find its blocks.
TEST_F(DepotMapTest, TheBreachWallStillHasItsBlocksInTheNextBattleAfterTheUnusedAssetsAreFreed) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NE(Context().GetSceneProp<DestructibleWall>(501), nullptr);
  auto unload = engine::SceneManager::UnloadSceneAsync(engine::SceneManager::GetSceneByName("depot"));
  ASSERT_TRUE(unload);
  for (int i = 0; i < 5 && !unload->isDone(); ++i) Frame();
  ASSERT_TRUE(unload->isDone());
  Resources::UnloadUnusedAssets();
  ASSERT_NO_FATAL_FAILURE(Load());
  DestructibleWall* wall = Context().GetSceneProp<DestructibleWall>(501);
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->GetColliders().size(), 2u);
}

// The board data outlives the battle's scene, and so do its board and pivot: the next battle's slot
// still shows its board.
TEST_F(DepotMapTest, ASlotOfTheNextBattleStillShowsItsBoardAfterTheUnusedAssetsAreFreed) {
  ASSERT_NO_FATAL_FAILURE(Load());
  LiveAt(10);
  battle::CommandCenter::SetStageA(Context().GetSceneProp<BarricadeSlot>(301), 1);
  auto unload = engine::SceneManager::UnloadSceneAsync(engine::SceneManager::GetSceneByName("depot"));
  ASSERT_TRUE(unload);
  for (int i = 0; i < 5 && !unload->isDone(); ++i) Frame();
  ASSERT_TRUE(unload->isDone());
  Session().ClearTimeline();
  Resources::UnloadUnusedAssets();
  ASSERT_NO_FATAL_FAILURE(Load());
  BarricadeSlot* slot = Context().GetSceneProp<BarricadeSlot>(301);
  ASSERT_NE(slot, nullptr);
  kestrel::testing::LogCapture log;
  battle::CommandCenter::SetStageA(slot, 1);
  EXPECT_NE(slot->GetView(), nullptr) << log.Dump();
  EXPECT_EQ(log.Errors(), 0) << log.Dump();
  Session().ClearTimeline();
}

// The yard's surveillance camera: set up as the scene starts, filed among the battle's world objects
// by its scene id (what the break and look messages name), and let go with the scene.
TEST_F(DepotMapTest, TheYardCameraIsFiledAmongTheWorldObjectsWhileItsSceneIsLoaded) {
  ASSERT_NO_FATAL_FAILURE(Load());
  Ref<engine::GameObject> object = Named("DepotRoot/Props/YardCamera");
  ASSERT_TRUE(object);
  Ref<DestructibleProp> camera = object->GetComponent<DestructibleProp>();
  ASSERT_TRUE(camera);
  EXPECT_EQ(Context().FindWorldObject(ecs::PackedId(901)), static_cast<battle::IWorldObject*>(camera.get()));
  EXPECT_EQ(Context().GetSceneProp<DestructibleProp>(901), camera.get()) << "where the break and look messages find it";
  ASSERT_TRUE(camera->debris && camera->indicator);
  EXPECT_FALSE(camera->debris->activeSelf()) << "the debris shows only after a break";
  EXPECT_FALSE(camera->indicator->activeSelf()) << "nobody uses it";
  EXPECT_EQ(camera->meshFilter.get(), object->GetComponent<engine::MeshFilter>().get());
  EXPECT_EQ(LevelCensus::OfScene("depot").cameras, 3) << "the three behind the yard wall";
  Ref<LookRotator> look = object->GetComponent<LookRotator>();
  ASSERT_TRUE(look && look->settings) << "the camera's look turns by its settings asset";
  EXPECT_TRUE(look->settings->smoothing);
  EXPECT_EQ(look->settings->limits.min, -50.0f);
  EXPECT_EQ(look->settings->limits.max, 50.0f);
  EXPECT_EQ(std::count(LookRotator::Active().begin(), LookRotator::Active().end(), look.get()), 1);
  Frame();
  EXPECT_EQ(object->transform()->rotation(), look->GetInitialRotation()) << "no input turns it";

  const ecs::PackedId id(901);
  auto unload = engine::SceneManager::UnloadSceneAsync(engine::SceneManager::GetSceneByName("depot"));
  ASSERT_TRUE(unload);
  for (int i = 0; i < 5 && !unload->isDone(); ++i) Frame();
  ASSERT_TRUE(unload->isDone());
  EXPECT_EQ(Context().FindWorldObject(id), nullptr) << "no freed camera stays filed";
  EXPECT_TRUE(LookRotator::Active().empty()) << "its rotator left the active list with the scene";
}

// The upper windows' plate slots: the south one starts with its plate up and closes its window to
// shots, the north one starts open; both leave the slot table with their scene.
TEST_F(DepotMapTest, ThePlateSlotsOfTheUpperWindowsSetUpFromTheirDefinitionAndLeaveWithTheirScene) {
  ASSERT_NO_FATAL_FAILURE(Load());
  RegionVolume* up = RegionVolume::Find(5501);
  RegionVolume* open = RegionVolume::Find(5502);
  ASSERT_TRUE(up && open);
  EXPECT_EQ(up->gameObject()->name(), "Plate_SouthUpperWindow");
  for (RegionVolume* slot : {up, open}) {
    ASSERT_TRUE(slot->GetData()) << slot->gameObject()->name();
    ASSERT_TRUE(slot->GetData()->viewPrefab) << "the plate prefab, by path";
    EXPECT_EQ(slot->GetKind(), 0);
    // Two 2 x 0.6 parts stacked: the window's 2 x 1.2 opening.
    EXPECT_NEAR(slot->GetData()->GetBlockingSize().x, 2.0f, 1e-4f);
    EXPECT_NEAR(slot->GetData()->GetBlockingSize().y, 1.2f, 1e-4f);
  }
  EXPECT_EQ(up->GetPhase(), RegionVolume::kPlaced);
  EXPECT_TRUE(up->IsActive());
  ASSERT_TRUE(up->GetView()) << "the plate's view, made from the prefab";
  ASSERT_TRUE(up->GetBlockingBoxIfAny());
  EXPECT_TRUE(up->GetBlockingBoxIfAny()->enabled());
  EXPECT_EQ(open->GetPhase(), RegionVolume::kOpenAtStart);
  EXPECT_FALSE(open->IsActive());
  EXPECT_FALSE(open->GetBlockingBoxIfAny()) << "no space is held before a plate goes up";
  // The character stands before the slot on the inside.
  EXPECT_GT(open->transform()->TransformPoint(open->GetData()->GetTriggerCentre()).z, 6.0f - 1.1f);
  EXPECT_LT(open->transform()->TransformPoint(open->GetData()->GetTriggerCentre()).z, 6.0f);
  const LevelCensus census = LevelCensus::OfScene("depot");
  EXPECT_EQ(census.plateSlots, 2);
  EXPECT_EQ(census.platesUp, 1);

  const int shots = Settings().LayerMasks.ShotLayers;
  engine::Physics::SyncTransforms();
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({0, 4.6f, -12}, {0, 0, 1}, hit, 8, shots, engine::Physics::QTI::Ignore));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Plate_SouthUpperWindow") << "the plate closes its window";
  EXPECT_FALSE(engine::Physics::Raycast({0, 4.6f, 3}, {0, 0, 1}, hit, 8, shots, engine::Physics::QTI::Ignore))
      << "the open window lets a shot out";

  auto unload = engine::SceneManager::UnloadSceneAsync(engine::SceneManager::GetSceneByName("depot"));
  ASSERT_TRUE(unload);
  for (int i = 0; i < 5 && !unload->isDone(); ++i) Frame();
  ASSERT_TRUE(unload->isDone());
  EXPECT_EQ(RegionVolume::Find(5501), nullptr);
  EXPECT_EQ(RegionVolume::Find(5502), nullptr);
}

// The local player's capsule walks through its own body's hit zones (its own layer) and the other
// characters' (theirs), and still stops at a wall.
TEST_F(DepotMapTest, TheLocalCapsulePassesTheCharactersHitZonesAndStopsAtAWall) {
  struct Case {
    const char* what;
    int layer;
    bool passes;
  };
  for (const Case& c : {Case{"its own hit zone", settings::GameLayers::Get(2), true},
                        Case{"another character's hit zone", settings::GameLayers::Get(0), true},
                        Case{"a wall", GameLayers::kWall, false}}) {
    Ref<engine::GameObject> block = engine::GameObject::Create("Block");
    block->SetLayer(c.layer);
    block->transform()->SetPosition({0, 101, 2});
    block->AddComponent<engine::BoxCollider>()->SetSize({2, 4, 0.4f});
    Ref<engine::GameObject> body = engine::GameObject::Create("LocalAgent");
    body->SetLayer(settings::GameLayers::Get(2));
    body->transform()->SetPosition({0, 100, 0});
    auto* controller = body->AddComponent<engine::CharacterController>().get();
    engine::Physics::SyncTransforms();
    for (int i = 0; i < 20; ++i) controller->Move({0, 0, 0.2f});
    EXPECT_EQ(body->transform()->position().z > 3.0f, c.passes) << c.what << ": z " << body->transform()->position().z;
    engine::Object::DestroyImmediate(body);
    engine::Object::DestroyImmediate(block);
  }
}

}  // namespace
}  // namespace kestrel::world::testing
