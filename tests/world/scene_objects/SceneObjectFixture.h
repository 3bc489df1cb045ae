/*
 * Replaces process-wide state for the length of one test: the two config tables, the prefab
 * registry and the maker that builds scene objects. The constructor saves the tables, installs its
 * own, registers the prefabs and installs the factory last, once everything it can look up exists.
 * The destructor empties the stores and puts the saved tables back, so the next test does not
 * inherit these rows.
 */
#pragma once
// A running battle with two physics-object rows (1: plain, 2: with a marker
// and registered as a tracked object), their throwable rows, and the view and
// body prefabs they name, registered with the prefab registry.
#include <memory>

#include "battle/context/SceneObjectFactory.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "render/pool/ObjectPool.h"
#include "render/pool/PrefabRegistry.h"
#include "world/level/LevelFixture.h"
#include "world/scene_objects/ObjectFactory.h"
#include "world/scene_objects/PhysicsObjectBody.h"
#include "world/scene_objects/PhysicsObjectUtil.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/SceneObject.h"
#include "world/scene_objects/SceneObjectWrapper.h"

namespace kestrel::world::testing {

// The LevelTest base is constructed before this class and destroyed after it, so the session is
// still there when the destructor below clears its timeline.
class SceneObjectTest : public LevelTest {
 protected:
  static constexpr int32_t kPlain = 1;
  static constexpr int32_t kMarked = 2;
  // Rows hold these short paths, while the registry is keyed by the full path with kPrefabFolder
  // in front. A prefab registered without the folder would not match.
  static constexpr const char* kViewPath = "Views/Ball";
  static constexpr const char* kBodyPath = "Bodies/Ball";

  SceneObjectTest() {
    // The current tables must be fetched before the Set calls below, or there would be nothing to
    // restore.
    savedObjects_ = config::ConfigTables::GetPhysicsObjectTable();
    savedThrowables_ = config::ConfigTables::GetThrowableTable();
    auto objects = std::make_shared<config::PhysicsObjectTable>();
    config::PhysicsObjectRow plain, marked;
    plain.SetId(kPlain);
    plain.SetAssetPath(kViewPath);
    plain.SetEffectId17(0);
    marked.SetId(kMarked);
    marked.SetAssetPath(kViewPath);
    marked.SetAssetPathB("Markers/Ball");
    marked.SetAssetPathC("Icons/Ball");
    marked.SetColumn23(1.0f);
    marked.SetColumn24(2.0f);
    marked.SetColumn10(1);
    objects->SetRows({plain, marked});
    config::ConfigTables::SetPhysicsObjectTable(objects);
    auto throwables = std::make_shared<config::ThrowableTable>();
    config::ThrowableRow a, b;
    // Both throwable rows get the same values, so any difference between the two kinds in a test
    // comes from their physics-object rows.
    for (config::ThrowableRow* r : {&a, &b}) {
      r->SetColumn9(10.0f);
      r->SetColumn11(0.5f);
      r->SetColumn12(kBodyPath);
      r->SetColumn14(1);
    }
    // Column 0 ties a throwable row to the physics object with the same id.
    a.SetColumn0(kPlain);
    b.SetColumn0(kMarked);
    throwables->SetRows({a, b});
    config::ConfigTables::SetThrowableTable(throwables);

    viewPrefab_ = engine::GameObject::Create("BallView");
    // The prefab is switched off before its components are added, so it is set up while inactive;
    // the body prefab follows the same order.
    viewPrefab_->SetActive(false);
    viewPrefab_->AddComponent<SmoothedObjectView>()->smoothingOn = false;
    render::PrefabRegistry::Register(std::string(PhysicsObjectUtil::kPrefabFolder) + kViewPath, viewPrefab_, 0);
    bodyPrefab_ = engine::GameObject::Create("BallBody");
    bodyPrefab_->SetActive(false);
    bodyPrefab_->AddComponent<engine::Rigidbody>();
    auto own = bodyPrefab_->AddComponent<engine::SphereCollider>();
    own->SetRadius(0.1f);
    // The body does not rely on a search here: its sphere is listed explicitly as its own
    // collider.
    bodyPrefab_->AddComponent<PhysicsObjectBody>()->ownColliders = {own};
    render::PrefabRegistry::Register(std::string(PhysicsObjectUtil::kPrefabFolder) + kBodyPath, bodyPrefab_, 0);
    ObjectFactory::Install();
  }
  ~SceneObjectTest() override {
    // Clearing the maker first means the factory can build nothing more while the rest is torn
    // down.
    battle::SceneObjectFactory::SetMaker({});
    Session().GetTimeline().Clear();
    SceneObjectStore::Clear();
    SceneObjectMarkerRegistry::GetInstance().Clear();
    // The registry is emptied before the prefabs are destroyed, so it never holds a destroyed
    // object.
    render::PrefabRegistry::Clear();
    // A test may never have touched the pool, so its existence is checked before the instance is
    // fetched and destroyed.
    if (render::ObjectPool::HasInstance()) {
      engine::Object::DestroyImmediate(render::ObjectPool::GetInstance()->gameObject());
    }
    engine::Object::DestroyImmediate(viewPrefab_);
    engine::Object::DestroyImmediate(bodyPrefab_);
    config::ConfigTables::SetPhysicsObjectTable(savedObjects_);
    config::ConfigTables::SetThrowableTable(savedThrowables_);
  }

  /// An id of a kind for player 3, item slot 7.
  static ecs::PackedId Id(uint32_t kind, uint32_t value = 1, uint32_t player = 3) {
    // Compose takes the player before the value, the reverse of this helper's parameters. Id(2, 5)
    // means kind 2, player 3, value 5, slot 7.
    return ecs::PackedId(PackedIdUtil::Compose(kind, player, value, 7));
  }
  static const config::PhysicsObjectRow* Row(int32_t id) {
    // Looks in whichever table is installed at the time of the call, so do not keep the pointer
    // across a table swap.
    return config::ConfigTables::GetPhysicsObjectTable()->GetRow(id);
  }

  engine::Ref<engine::GameObject> viewPrefab_;
  engine::Ref<engine::GameObject> bodyPrefab_;

 private:
  // Holding the earlier tables here keeps them alive while the test's own are installed.
  std::shared_ptr<config::PhysicsObjectTable> savedObjects_;
  std::shared_ptr<config::ThrowableTable> savedThrowables_;
};

}  // namespace kestrel::world::testing
