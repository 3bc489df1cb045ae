#pragma once
// Where hint entities and their view objects come from: a pool per handler
// registration keeps idle entities by kind and idle view objects by prefab
// path, makes what is missing and re-initialises what it reuses. A stack
// keeps the entities of one list slot (at most three, one below the other).

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "session/AssetProvider.h"
#include "ui/panels/hints/HintEntities.h"
#include "ui/panels/hints/HintRequests.h"

namespace kestrel::ui {

/// A place of a hint canvas: its key (a hint group) and where views go.
/// A first-in-first-out queue over one vector: taking advances a head and
/// the storage is reused once it empties, so a warm queue does not allocate.
template <class T>
class HintQueue {
 public:
  bool empty() const { return head_ == items_.size(); }
  size_t size() const { return items_.size() - head_; }
  void push_back(T item) { items_.push_back(std::move(item)); }
  T take_front() {
    T first = std::move(items_[head_++]);
    if (head_ == items_.size()) {
      items_.clear();
      head_ = 0;
    } else if (head_ * 2 > items_.size()) {
      // Moves the live part down in place, so a queue that never empties stays small.
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    return first;
  }
  T& operator[](size_t i) { return items_[head_ + i]; }
  const T& operator[](size_t i) const { return items_[head_ + i]; }
  auto begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  auto end() const { return items_.end(); }
  void erase(const T& item) {
    for (size_t i = head_; i < items_.size(); ++i) {
      if (items_[i] == item) {
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    if (head_ == items_.size()) clear();
  }
  void clear() {
    items_.clear();
    head_ = 0;
  }

 private:
  std::vector<T> items_;
  size_t head_ = 0;
};

struct HintSlot {
  int Key = 0;
  engine::Ref<engine::Transform> Root;
};

class HintStack;

class HintPresenterPool : public std::enable_shared_from_this<HintPresenterPool> {
 public:
  /// Hint prefabs are this folder followed by the row's prefab path.
  static constexpr const char* kPrefabFolder = "prefabs/ui/hints/";

  /// An entity for the request under the slot, started; null without a slot
  /// or a row. A duration of exactly 0 takes the row's.
  std::shared_ptr<HintEntity> Get(const HintRequest& request, const HintSlot* slot);
  /// Into the stack; without one (scroll items only) a new stack is made and returned.
  std::unique_ptr<HintStack> GetIntoStack(const HintRequest& request, const HintSlot* slot, HintStack* stack);
  /// Two view objects of each path under `parent`.
  void Preload(const engine::Ref<engine::Transform>& parent, const std::vector<std::string>& paths);
  /// Drops every idle entity and view object (not destroyed) and gives the prefabs back.
  void Clear();
  /// A finished entity back: hidden, queued by kind, its view by path when it still exists.
  void Recycle(HintEntity& entity);

  /// An idle or new view object of the hint's prefab under `parent`; null (logged) without a row.
  engine::Ref<engine::GameObject> TakeView(int hintId, const engine::Ref<engine::Transform>& parent);

  size_t IdleEntities(HintKind kind) const;
  size_t IdleViews(const std::string& path) const;

 private:
  engine::Ref<engine::GameObject> MakeView(const std::string& path);

  session::AssetHolder resources_;
  std::map<HintKind, HintQueue<std::shared_ptr<HintEntity>>> entitiesByKind_;
  std::map<std::string, HintQueue<engine::Ref<engine::GameObject>>, std::less<>> viewsByPath_;
};

class HintStack {
 public:
  static constexpr int kCapacity = 3;
  /// The child of the root whose position and height place the items.
  static constexpr const char* kTemplate = "Template";

  HintStack(engine::Ref<engine::Transform> root, int key);
  int key() const { return key_; }
  const engine::Ref<engine::Transform>& root() const { return root_; }
  engine::Vector3 basePosition() const { return base_; }
  float spacing() const { return spacing_; }
  const HintQueue<std::shared_ptr<HintEntity>>& items() const { return items_; }

  /// A fourth finishes the oldest.
  void Push(std::shared_ptr<HintEntity> entity);
  void Layout();
  /// Steps every entity; the done ones are removed. Always true.
  bool Update(float dt);
  void Remove(const std::shared_ptr<HintEntity>& entity);
  void Clear();

 private:
  void RefreshSnapshot();
  HintQueue<std::shared_ptr<HintEntity>> items_;
  std::vector<std::shared_ptr<HintEntity>> snapshot_;
  engine::Ref<engine::Transform> root_;
  int key_;
  bool dirty_ = false;
  engine::Vector3 base_;
  float spacing_ = 0;
};

}  // namespace kestrel::ui
