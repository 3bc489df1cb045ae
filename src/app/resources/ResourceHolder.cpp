/*
 * Keeps one resource-manager reference for each pair of path and mapped type, and gives them back
 * together or one by one. Public calls forward to a shared Impl, which holds the finished records,
 * the loads in flight and a queue served by a coroutine, one item per step. Late callbacks and the
 * coroutine reach Impl through weak pointers, so they do not keep a dropped holder alive. Most
 * entry points first call Follow, which drops records that the manager's own release has already
 * taken.
 */
#include "app/resources/ResourceHolder.h"

#include <deque>
#include <exception>
#include <map>
#include <utility>
#include <vector>

#include "app/resources/ResourceManager.h"
#include "core/Log.h"
#include "engine/Enumerator.h"
#include "engine/GameObject.h"
#include "render/CoroutineRunner.h"

namespace kestrel::app {

namespace {

// A component is loaded as part of its game object, so both share one record: a component type and
// GameObject at path "a" have the same key. Settings types likewise share the ScriptableObject
// key.
const AssetType& Mapped(const AssetType& type) {
  if (type.IsComponentOrDerived()) return AssetType::GameObjectType();
  if (type.IsScriptableOrDerived()) return AssetType::ScriptableObjectType();
  return type;
}

// Recorded pairs are keyed by the path as the caller gave it and the mapped type's name.
using Key = std::pair<std::string, std::string>;
Key KeyOf(const std::string& path, const AssetType& type) { return {path, Mapped(type).name()}; }

}  // namespace

class ResourceHolder::Impl : public std::enable_shared_from_this<Impl> {
 public:
  // The object may be null: a failed load is recorded too, because its reference still has to be
  // given back.
  struct Held {
    const AssetType* type;  // mapped
    engine::Ref<engine::Object> object;
  };
  struct Waiter {
    ResourceLoadHandlePtr handle;
    const AssetType* type;  // as requested, for the component lookup
  };
  struct Pending {
    // Tells two loads of the same key apart. If load 1 is released and the key requested again as
    // load 2, the late callback of 1 finds id 2 and leaves it alone.
    uint64_t id;
    std::string path;
    const AssetType* type;  // mapped
    std::vector<Waiter> waiters;
  };

  std::map<Key, Held> HeldAssets;
  std::map<Key, Pending> PendingLoads;
  std::deque<QueuedLoadPtr> LoadQueue;
  engine::CoroutinePtr QueueCoroutine;
  engine::Ref<render::CoroutineRunner> QueueRunner;
  uint64_t NextPendingId = 1;
  uint64_t ReleaseCount = 0;  // bumped by ReleaseAll, so a running queue step sees it was stopped
  // The manager's releases when the records were made. A holder that outlives the
  // manager's release (a process-wide one, across two clients of one process) would
  // otherwise hand out objects that died with the first client.
  uint64_t ManagerReleases = ResourceManager::GetInstance().ReleaseCount();

  /// Forgets what the manager's release took; those references are gone already, so nothing is unloaded.
  void Follow() {
    const uint64_t releases = ResourceManager::GetInstance().ReleaseCount();
    if (releases == ManagerReleases) return;
    ManagerReleases = releases;
    ++ReleaseCount;
    HeldAssets.clear();
    // Moved out before the handles complete, so whatever a completion sets off meets an empty map
    // and cannot disturb this loop.
    std::map<Key, Pending> pending = std::move(PendingLoads);
    PendingLoads.clear();
    for (auto& [key, p] : pending)
      for (auto& w : p.waiters) w.handle->Complete(nullptr);
  }

  // The result says whether the pair is recorded, not whether there is an object: a null record,
  // or a game object without the wanted component, gives true with `out` null.
  bool TryGet(const std::string& path, const AssetType& type, engine::Ref<engine::Object>& out) const {
    out = nullptr;
    auto it = HeldAssets.find(KeyOf(path, type));
    if (it == HeldAssets.end()) return false;
    if (type.IsComponentOrDerived()) {
      auto* go = dynamic_cast<engine::GameObject*>(it->second.object.get());
      if (go) out = engine::Ref<engine::Object>(go->GetComponent(type.name()));
      return true;
    }
    out = it->second.object;
    return true;
  }

  engine::Ref<engine::Object> Get(const std::string& path, const AssetType& type) {
    Follow();
    engine::Ref<engine::Object> found;
    if (TryGet(path, type, found)) return found;
    return Load(path, type);
  }

  engine::Ref<engine::Object> Load(const std::string& path, const AssetType& type) {
    // Unlike Get, this asks the manager even when the pair is held.
    Follow();
    engine::Ref<engine::Object> result = ResourceManager::GetInstance().Load(path, type);
    if (HeldAssets.count(KeyOf(path, type)) != 0) {
      // The pair already holds its reference; this load's one goes back at once.
      ResourceManager::GetInstance().Unload(path, Mapped(type));
      // Refreshes the recorded object; the count stays at one reference.
      Store(path, type, result);
      return result;
    }
    Record(path, type, result);
    return result;
  }

  // Takes over the caller's reference: nothing is loaded here, yet a later release unloads the
  // pair once.
  void Record(const std::string& path, const AssetType& type, engine::Ref<engine::Object> object) {
    Follow();
    if (HeldAssets.count(KeyOf(path, type)) != 0) Log::Error("ResourceHolder: recorded twice: " + path);
    Store(path, type, object);
  }

  void Store(const std::string& path, const AssetType& type, engine::Ref<engine::Object> object) {
    // Records hold the game object, not the component, and TryGet finds the component again by
    // type name. An object that is no component is stored as null.
    if (type.IsComponentOrDerived()) {
      auto* component = dynamic_cast<engine::Component*>(object.get());
      object = component ? engine::Ref<engine::Object>(component->gameObject()) : engine::Ref<engine::Object>();
    }
    HeldAssets[KeyOf(path, type)] = Held{&Mapped(type), object};
  }

  ResourceLoadHandlePtr LoadAsync(const std::string& path, const AssetType& type) {
    Follow();
    auto handle = std::make_shared<ResourceLoadHandle>(path);
    engine::Ref<engine::Object> found;
    // A held pair returns a handle that is already complete, so callers must check IsDone before
    // they wait.
    if (TryGet(path, type, found)) {
      handle->SetProgress(1.0f);
      handle->Complete(found);
      return handle;
    }
    Key key = KeyOf(path, type);
    auto pending = PendingLoads.find(key);
    if (pending != PendingLoads.end()) {
      // One load in flight per pair: a second request waits on it instead of taking a reference.
      pending->second.waiters.push_back({handle, &type});
      return handle;
    }
    uint64_t id = NextPendingId++;
    // The entry goes in before the manager is called, so a callback that came at once would
    // already find it.
    PendingLoads.emplace(key, Pending{id, path, &Mapped(type), {{handle, &type}}});
    std::weak_ptr<Impl> weak = weak_from_this();
    ResourceManager::GetInstance().LoadAsync(
        path, type,
        [weak, key, id](engine::Ref<engine::Object> asset) {
          if (auto self = weak.lock()) self->OnLoaded(key, id, asset);
        },
        [weak, key, id](float progress) {
          auto self = weak.lock();
          if (!self) return;
          auto it = self->PendingLoads.find(key);
          if (it == self->PendingLoads.end() || it->second.id != id) return;
          for (auto& w : it->second.waiters) w.handle->SetProgress(progress);
        });
    return handle;
  }

  void OnLoaded(const Key& key, uint64_t id, engine::Ref<engine::Object> asset) {
    auto it = PendingLoads.find(key);
    if (it == PendingLoads.end() || it->second.id != id) return;  // released meanwhile: already unloaded
    // Taken out of the map before any handle completes, since a completion may request the same
    // key again or release everything.
    Pending pending = std::move(it->second);
    PendingLoads.erase(it);
    // The manager was asked for the first waiter's type, so that type tells Store whether the
    // asset is a component.
    const AssetType& firstType = *pending.waiters.front().type;
    if (HeldAssets.count(key) != 0) {
      // A synchronous load of the pair came first; keep its record and reference.
      ResourceManager::GetInstance().Unload(pending.path, *pending.type);
    } else {
      Store(pending.path, firstType, asset);
    }
    // Each waiter is answered by its own type: one may get the game object, the next a component
    // on it. If an earlier completion releases the record, later waiters get null.
    for (auto& w : pending.waiters) {
      engine::Ref<engine::Object> result;
      TryGet(pending.path, *w.type, result);
      w.handle->SetProgress(1.0f);
      w.handle->Complete(result);
    }
  }

  QueuedLoadPtr Enqueue(const std::string& path, const AssetType& type, QueuedLoad::Callback callback) {
    auto item = std::make_shared<QueuedLoad>(path, type, std::move(callback));
    // A runner destroyed under us ends the coroutine without telling us; start a new one then.
    if (!QueueCoroutine || !QueueCoroutine->isRunning()) {
      QueueRunner = render::CoroutineRunner::GetInstance();
      QueueCoroutine = QueueRunner ? QueueRunner->StartCoroutine(Serve(weak_from_this())) : nullptr;
    }
    // Pushing after the start is fine because Serve yields once before it reads the queue. Without
    // a runner the item stays queued until an Enqueue finds one.
    LoadQueue.push_back(item);
    return item;
  }

  static engine::Routine Serve(std::weak_ptr<Impl> weak) {
    co_yield nullptr;
    for (;;) {
      auto self = weak.lock();
      if (!self) co_return;
      QueuedLoadPtr item;
      // Cancelled items are dropped within the same step: with two cancelled items ahead of a live
      // one, the live one is served now.
      while (!self->LoadQueue.empty()) {
        QueuedLoadPtr front = self->LoadQueue.front();
        self->LoadQueue.pop_front();
        if (front && front->QueuedActive) {
          item = std::move(front);
          break;
        }
      }
      if (!item) {
        // Cleared so that the next Enqueue starts a new coroutine.
        self->QueueCoroutine = nullptr;
        self->QueueRunner = nullptr;
        co_return;
      }
      // If the callback calls ReleaseAll, the count goes from, say, 5 to 6 and this coroutine
      // ends. Otherwise it could run beside one that a later Enqueue started.
      uint64_t releases = self->ReleaseCount;
      engine::Ref<engine::Object> asset = self->Get(item->QueuedPath, *item->QueuedType);
      if (item->QueuedCallback) {
        // A throwing callback must not end the coroutine: the queue would stall for good.
        try {
          item->QueuedCallback(asset);
        } catch (const std::exception& e) {
          Log::Error("ResourceHolder: queued load callback of " + item->QueuedPath + " failed: " + e.what());
        }
      }
      if (self->ReleaseCount != releases) co_return;  // stopped from inside the callback
      // A strong pointer kept across the yield would hold Impl alive from the coroutine's frame.
      self.reset();
      co_yield nullptr;
    }
  }

  void ReleaseAll() {
    Follow();
    ++ReleaseCount;
    auto& rm = ResourceManager::GetInstance();
    // Both maps are emptied before anything is unloaded or completed, so code called from here
    // sees a holder with no records.
    std::map<Key, Held> held = std::move(HeldAssets);
    std::map<Key, Pending> pending = std::move(PendingLoads);
    HeldAssets.clear();
    PendingLoads.clear();
    for (const auto& [key, h] : held) rm.Unload(key.first, *h.type);
    for (auto& [key, p] : pending) {
      // A load in flight already owes one reference, so it is given back now. Its late callback
      // finds no entry and does not unload again.
      rm.Unload(p.path, *p.type);
      for (auto& w : p.waiters) w.handle->Complete(nullptr);  // nobody waits for ever
    }
    if (QueueCoroutine) {
      if (QueueRunner) QueueRunner->StopCoroutine(QueueCoroutine);
      QueueCoroutine = nullptr;
      QueueRunner = nullptr;
    }
  }
};

ResourceHolder::ResourceHolder() : impl_(std::make_shared<Impl>()) {}

// Handles still waiting complete with null and the queue coroutine is stopped before Impl goes.
ResourceHolder::~ResourceHolder() { impl_->ReleaseAll(); }

int ResourceHolder::Count() const {
  // Even these const queries may drop stale records first, so the count fits the manager's current
  // state.
  impl_->Follow();
  return static_cast<int>(impl_->HeldAssets.size());
}

bool ResourceHolder::Has(const std::string& path, const AssetType& type) const {
  impl_->Follow();
  engine::Ref<engine::Object> ignored;
  return impl_->TryGet(path, type, ignored);
}

bool ResourceHolder::TryGet(const std::string& path, const AssetType& type, engine::Ref<engine::Object>& out) const {
  impl_->Follow();
  return impl_->TryGet(path, type, out);
}

engine::Ref<engine::Object> ResourceHolder::Get(const std::string& path, const AssetType& type) {
  return impl_->Get(path, type);
}

engine::Ref<engine::Object> ResourceHolder::Load(const std::string& path, const AssetType& type) {
  return impl_->Load(path, type);
}

void ResourceHolder::Record(const std::string& path, const AssetType& type, engine::Ref<engine::Object> object) {
  impl_->Record(path, type, object);
}

ResourceLoadHandlePtr ResourceHolder::LoadAsync(const std::string& path, const AssetType& type) {
  return impl_->LoadAsync(path, type);
}

QueuedLoadPtr ResourceHolder::Enqueue(const std::string& path, const AssetType& type, QueuedLoad::Callback callback) {
  return impl_->Enqueue(path, type, std::move(callback));
}

// Only marks the item: it stays in the queue, and in QueuedCount, until Serve skips it. Once its
// callback has run, this changes nothing.
void ResourceHolder::Cancel(const QueuedLoadPtr& item) {
  if (item) item->QueuedActive = false;
}

bool ResourceHolder::Release(const std::string& path, const AssetType& type) {
  impl_->Follow();
  auto it = impl_->HeldAssets.find(KeyOf(path, type));
  if (it == impl_->HeldAssets.end()) return false;
  // The type is read before the erase, which ends the iterator. Loads in flight are left alone;
  // only finished records are released here.
  const AssetType* mapped = it->second.type;
  impl_->HeldAssets.erase(it);
  ResourceManager::GetInstance().Unload(path, *mapped);
  return true;
}

void ResourceHolder::ReleaseAll() { impl_->ReleaseAll(); }

int ResourceHolder::PendingCount() const {
  impl_->Follow();
  return static_cast<int>(impl_->PendingLoads.size());
}

int ResourceHolder::QueuedCount() const { return static_cast<int>(impl_->LoadQueue.size()); }

bool ResourceHolder::IsQueueRunning() const { return impl_->QueueCoroutine && impl_->QueueCoroutine->isRunning(); }

}  // namespace kestrel::app
