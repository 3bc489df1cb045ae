#pragma once
// Pools of item components living on instantiated model objects, so that
// items which come and go often reuse their scene objects.
//
// settings::ComponentPool<T> grows on demand: free components of one T wait
// on one stack shared by every pool of that T. settings::FixedComponentPool<T>
// is filled once and hands out the first item not in use. (The entity value
// storage of the same name is ecs::ComponentPool.) T is an engine component
// that is also an IPooledItem. Main thread only.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Log.h"
#include "core/TypeName.h"
#include "engine/GameObject.h"
#include "render/ModelLoader.h"
#include "settings/PooledItem.h"

namespace kestrel::settings {

/// An operation a pool kind does not offer.
class UnsupportedOperationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// The key test of a lookup by key: an item passes when it is alive and its
/// key is the held object (by identity).
template <class T>
struct ItemKeyTest {
  const void* key = nullptr;
  bool operator()(const engine::Ref<T>& item) const { return item && item->GetKey() == key; }
};

/// A test that accepts what its first test accepts, else what its second says.
template <class T>
struct EitherTest {
  std::function<bool(const T&)> first;
  std::function<bool(const T&)> second;
  bool operator()(const T& value) const {
    if (first && first(value)) return true;
    return second ? second(value) : false;
  }
};

/// The contract both pool kinds share.
template <class T>
class IComponentPool {
 public:
  virtual ~IComponentPool() = default;
  virtual engine::Ref<T> Get() = 0;
  virtual void Release(const engine::Ref<T>& item) = 0;
  virtual void Recycle(const engine::Ref<T>& item) = 0;
  virtual void Push(const engine::Ref<T>& item) = 0;
  virtual engine::Ref<T> GetByKey(const void* key) = 0;
  /// Takes an item made outside the pool into its care; gives the item back.
  virtual engine::Ref<T> Adopt(const engine::Ref<T>& item) = 0;

  const std::shared_ptr<IItemDefinition>& GetDefinition() const { return definition_; }
  void SetDefinition(std::shared_ptr<IItemDefinition> definition) { definition_ = std::move(definition); }

 protected:
  std::string DefinitionName() const { return definition_ ? definition_->GetName() : std::string("<no definition>"); }
  std::shared_ptr<IItemDefinition> definition_;
};

namespace detail {
/// Instantiates the definition's model; logs and gives null when it cannot.
inline engine::Ref<engine::GameObject> InstantiateModel(const IItemDefinition* definition, const char* pool) {
  if (!definition) {
    Log::Error(std::string(pool) + ": no definition to instantiate from");
    return nullptr;
  }
  engine::Ref<engine::GameObject> go = render::ModelLoader::Instantiate(definition->GetModelPath(), 0);
  if (!go) Log::Error(std::string(pool) + ": no model at \"" + definition->GetModelPath() + "\" for " + definition->GetName());
  return go;
}
}  // namespace detail

template <class T>
class ComponentPool final : public IComponentPool<T> {
  static_assert(std::is_base_of_v<engine::Component, T> && std::is_base_of_v<IPooledItem, T>,
                "pooled items are components that implement IPooledItem");

 public:
  ComponentPool() = default;
  explicit ComponentPool(std::shared_ptr<IItemDefinition> definition) { this->SetDefinition(std::move(definition)); }

  /// A free component whose object still exists (destroyed ones are dropped), else a new one.
  engine::Ref<T> Get() override {
    auto& free = FreeItems();
    while (!free.empty()) {
      engine::Ref<T> item = free.back();
      free.pop_back();
      if (item) return item;
    }
    return Create();
  }

  /// State code 0, then back on the free stack; null or destroyed is ignored.
  void Release(const engine::Ref<T>& item) override {
    if (!item) return;
    item->SetStateCode(IPooledItem::kReleased);
    FreeItems().push_back(item);
  }

  /// State code 4, then back on the free stack; null or destroyed is logged.
  void Recycle(const engine::Ref<T>& item) override {
    if (!item) {
      Log::Error("ComponentPool: recycle of a missing item, definition " + this->DefinitionName());
      return;
    }
    item->SetStateCode(IPooledItem::kRecycled);
    FreeItems().push_back(item);
  }

  /// Back on the free stack without touching its state; null or destroyed is ignored.
  void Push(const engine::Ref<T>& item) override {
    if (item) FreeItems().push_back(item);
  }

  /// The free component with this key (taken off the stack, so it is handed
  /// out once), else Get.
  engine::Ref<T> GetByKey(const void* key) override {
    auto& free = FreeItems();
    const ItemKeyTest<T> matches{key};
    for (size_t i = free.size(); i-- > 0;) {
      if (matches(free[i])) {
        engine::Ref<T> item = free[i];
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(i));
        return item;
      }
    }
    return Get();
  }

  /// Onto the free stack as it is (Push).
  engine::Ref<T> Adopt(const engine::Ref<T>& item) override {
    Push(item);
    return item;
  }
  /// What the item code calls when it is done with an item: Release.
  void Return(const engine::Ref<T>& item) { Release(item); }

  /// Creates count new objects and deactivates them; they join the free stack
  /// only when given back.
  void Prewarm(int count) {
    for (int i = 0; i < count; ++i) {
      engine::Ref<T> item = Create();
      if (item) item->gameObject()->SetActive(false);
    }
  }

  int GetCreatedCount() const { return createdCount_; }
  static size_t FreeCount() { return FreeItems().size(); }
  /// Forgets every free component of T (for a new battle or a test).
  static void ClearFree() { FreeItems().clear(); }

 private:
  static std::vector<engine::Ref<T>>& FreeItems() {
    static std::vector<engine::Ref<T>> items;
    return items;
  }

  engine::Ref<T> Create() {
    engine::Ref<engine::GameObject> go = detail::InstantiateModel(this->definition_.get(), "ComponentPool");
    if (!go) return nullptr;
    go->SetName(go->name() + std::to_string(createdCount_));
    engine::Ref<T> item = go->template GetComponent<T>();
    if (!item) Log::Error("ComponentPool: no " + TypeName<T>() + " on " + go->name());
    ++createdCount_;
    return item;
  }

  int createdCount_ = 0;
};

template <class T>
class FixedComponentPool final : public IComponentPool<T> {
  static_assert(std::is_base_of_v<engine::Component, T> && std::is_base_of_v<IPooledItem, T>,
                "pooled items are components that implement IPooledItem");

 public:
  /// Stores the definition and instantiates its pool size of models, named
  /// with their index; a model without a T is logged and left out.
  void Fill(std::shared_ptr<IItemDefinition> definition) {
    this->SetDefinition(std::move(definition));
    if (!this->definition_) {
      Log::Error("FixedComponentPool: fill without a definition");
      return;
    }
    const int size = this->definition_->GetPoolSize();
    for (int i = 0; i < size; ++i) {
      engine::Ref<engine::GameObject> go = detail::InstantiateModel(this->definition_.get(), "FixedComponentPool");
      if (!go) continue;
      go->SetName(go->name() + std::to_string(i));
      engine::Ref<T> item = go->template GetComponent<T>();
      if (!item) {
        Log::Error("FixedComponentPool: no " + TypeName<T>() + " on " + go->name());
        continue;
      }
      items_.push_back(item);
    }
  }

  /// The first live item not in use, in fill order; null when all are.
  engine::Ref<T> Get() override {
    for (const engine::Ref<T>& item : items_)
      if (item && !item->IsInUse()) return item;
    return nullptr;
  }

  void Release(const engine::Ref<T>& item) override { SetState(item, IPooledItem::kReleased); }
  void Recycle(const engine::Ref<T>& item) override { SetState(item, IPooledItem::kRecycled); }
  void MarkTaken(const engine::Ref<T>& item) { SetState(item, IPooledItem::kTaken); }

  void Push(const engine::Ref<T>&) override {
    throw UnsupportedOperationError("FixedComponentPool: items cannot be pushed");
  }
  engine::Ref<T> GetByKey(const void*) override {
    throw UnsupportedOperationError("FixedComponentPool: items cannot be looked up by key");
  }
  /// The filled items are all the pool holds: another item is only handed back.
  engine::Ref<T> Adopt(const engine::Ref<T>& item) override { return item; }

  const std::vector<engine::Ref<T>>& GetItems() const { return items_; }

 private:
  static void SetState(const engine::Ref<T>& item, int code) {
    if (item) item->SetStateCode(code);
  }

  std::vector<engine::Ref<T>> items_;
};

}  // namespace kestrel::settings
