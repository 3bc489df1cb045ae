/*
 * Sets up a battle in which tool items can be built and watched without real assets or a real
 * view. An in-memory table stands in as the provider's asset source, one spawned character owns
 * the items made by a test, and fake views write their calls to one shared recorder, so the order
 * of calls across several views can be checked. Items borrow the owner and views borrow the
 * recorder, which is why the teardown order matters.
 */
#pragma once
// A battle world for the tool kinds' tests: character 4 as the owner, an
// asset table as the asset source, item views that record their calls.

#include <memory>
#include <string>
#include <vector>

#include "character/CharacterFixture.h"
#include "character/core/ItemView.h"
#include "character/core/RemoteStationModule.h"
#include "engine/GameObject.h"
#include "session/AssetPath.h"
#include "session/AssetProvider.h"
#include "support/AssetTableSource.h"

namespace kestrel::character::testing {

constexpr int32_t kToolItem = 10210;  // equipment 1021, slot 21, tool config "tools/interact"

struct Recorder {
  std::vector<std::string> calls;
};

// Attach and detach are only counted, while the two refresh calls go to the log with the view's
// name. Those two dereference the log pointer, so it must be set before either is called.
struct FakeItemView final : engine::Component, IItemView {
  Recorder* log = nullptr;
  std::string name;
  int attached = 0, detached = 0;
  void OnAttached(Equipment&) override { ++attached; }
  void OnDetached() override { ++detached; }
  void RefreshVisibility() override { log->calls.push_back("visible " + name); }
  void OnRefresh() override { log->calls.push_back("refresh " + name); }
  engine::Ref<engine::Object> GetPrimaryObject() const override { return engine::Ref<engine::Object>(gameObject().get()); }
};

/// An operable object the battle tracks.
struct FakeOperable final : battle::ITrackedObject, IOperableObject {
  ecs::PackedId id;
  Equipment* handler = nullptr;
  explicit FakeOperable(uint64_t v) : id(v) {}
  ecs::PackedId GetId() const override { return id; }
  engine::Vector3 GetOperatePosition() const override { return {}; }
  engine::Quaternion GetOperateRotation() const override { return engine::Quaternion::identity(); }
  Equipment* GetOperationHandler() const override { return handler; }
};

class ToolItemWorld : public CharacterWorld {
 protected:
  // The table goes in before the character is created, so an asset asked of the provider during
  // creation is already looked up there.
  ToolItemWorld() {
    session::AssetProvider::GetInstance().SetSource(assets_);
    spawn_ = Spawn(4);
    owner_ = Character::Create(*spawn_, true);
  }
  ~ToolItemWorld() override {
    // Items go first because each was built with a raw pointer to the owner, and the asset source
    // is withdrawn only after both are gone.
    items_.clear();
    if (owner_) owner_->Destroy();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }
  /// The asset the tool item's row names.
  void ProvideToolConfig(engine::Object& asset) {
    // The key is built with the same folder constant and path helper that the production code
    // offers; a key written by hand would stop matching if either changed.
    assets_->assets[session::AssetPath::Combine(Equipment::kAssetFolder, "", "tools/interact")] =
        engine::Ref<engine::Object>(&asset);
  }
  template <class T>
  T& Make(int32_t itemConfigId = kToolItem) {
    kestrel::testing::LogCapture quiet;
    auto item = std::make_unique<T>(itemConfigId, owner_.get());
    // The reference is taken before the pointer moves into the list. It stays good while the list
    // grows, because only the pointers are relocated, and ends when the destructor clears the
    // list.
    T& ref = *item;
    items_.push_back(std::move(item));
    return ref;
  }
  FakeItemView& View(const std::string& name) {
    FakeItemView& v = *engine::GameObject::Create(name)->AddComponent<FakeItemView>();
    v.log = &recorder_;
    v.name = name;
    return v;
  }
  static engine::Ref<engine::Object> RefOf(engine::Object& o) { return engine::Ref<engine::Object>(&o); }

  std::shared_ptr<kestrel::testing::AssetTableSource> assets_ = std::make_shared<kestrel::testing::AssetTableSource>();
  std::unique_ptr<battle::CharacterSpawnInfo> spawn_;
  std::unique_ptr<Character> owner_;
  std::vector<std::unique_ptr<Equipment>> items_;
  Recorder recorder_;
};

}  // namespace kestrel::character::testing
