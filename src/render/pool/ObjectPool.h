#pragma once
// The scene's pool of game object instances, per prefab.
//
// ObjectPool is a singleton component on an inactive root object: parked
// instances wait as its children (so they are inactive in the hierarchy
// without touching their own active flag) and come back to life when Spawn
// parents them elsewhere. Every spawned instance is remembered with its
// prefab, in spawn order, until it is despawned. Instances that someone
// destroyed behind the pool's back are dropped when the pool meets them.
//
// The typed forms take a component of the prefab and hand back the
// instance's component of the same type (null when it has none); a missing
// prefab raises NullReferenceError. The static forms (suffix Static) go
// through GetInstance first. A pool placed in a scene can preload its
// start-up pools on awake (mode 0) or on start (mode 1). Main thread only.

#include <cstdint>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/CollectionErrors.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace kestrel::render {

/// A prefab the pool preloads at start-up, with its count.
struct StartupPool {
  int PreloadCount = 0;
  engine::Ref<engine::GameObject> Prefab;
};

class ObjectPool final : public engine::Behaviour {
 public:
  /// Its name and fields for scene files: StartupMode, StartupPools ([{"PreloadCount": n, "Prefab": path}]).
  static void Register();

  /// What the pools of the process did, for the run's summary.
  struct Tally {
    int startupPreloads = 0;  ///< pool objects that ran their start-up preload with at least one entry
    int preloaded = 0;        ///< instances those preloads parked
    int spawns = 0;
    int reused = 0;  ///< spawns served by a parked instance rather than a new one
  };
  static Tally& GetTally();
  template <class T>
  using List = std::vector<engine::Ref<T>>;
  static constexpr const char* kRootName = "ObjectPool";
  static constexpr int kPreloadOnAwake = 0;
  static constexpr int kPreloadOnStart = 1;

  /// The scene's pool: the last one to wake while it lives, else the first
  /// found in the scenes (inactive objects included), else a new one on a new
  /// object at the origin; its object is made inactive.
  static engine::Ref<ObjectPool> GetInstance();
  /// Whether a live pool is current; creates none.
  static bool HasInstance();

  /// Set in the scene: 0 preloads the start-up pools on awake, 1 on start,
  /// anything else never by itself.
  int startupMode = kPreloadOnAwake;
  std::vector<StartupPool> startupPools;
  /// Ensures each start-up pool, in order, once per pool object.
  void PreloadStartupPools();

  // ---- by game object ----

  /// Makes the prefab's list and parks `preloadCount` instances, once per
  /// prefab; a missing prefab does nothing. A negative count is logged and
  /// makes an empty list.
  void EnsurePool(const engine::Ref<engine::GameObject>& prefab, int preloadCount);
  /// The last parked instance, else a new one; placed, then parented with the
  /// flag. Null for a missing prefab.
  engine::Ref<engine::GameObject> Spawn(const engine::Ref<engine::GameObject>& prefab, engine::Vector3 position,
                                        engine::Quaternion rotation, const engine::Ref<engine::Transform>& parent,
                                        bool worldPositionStays);
  static engine::Ref<engine::GameObject> SpawnStatic(const engine::Ref<engine::GameObject>& prefab,
                                                     engine::Vector3 position, engine::Quaternion rotation,
                                                     const engine::Ref<engine::Transform>& parent,
                                                     bool worldPositionStays);
  /// A spawned instance goes back to its prefab's list; any other live object is destroyed.
  void Despawn(const engine::Ref<engine::GameObject>& instance);
  /// Nothing for a missing instance or while no pool exists (none is made).
  static void DespawnStatic(const engine::Ref<engine::GameObject>& instance);
  void DespawnAllOf(const engine::Ref<engine::GameObject>& prefab);
  /// Every handed-out instance.
  void DespawnAll();
  bool IsSpawned(const engine::Ref<engine::GameObject>& instance) const;
  int CountPooled(const engine::Ref<engine::GameObject>& prefab);
  int CountSpawned(const engine::Ref<engine::GameObject>& prefab);
  /// Parked instances of every prefab.
  int CountAllPooled();
  /// Destroys the parked instances; the (empty) list stays.
  void DestroyPooled(const engine::Ref<engine::GameObject>& prefab);
  void DestroyAll(const engine::Ref<engine::GameObject>& prefab);
  /// Whether the prefab has a list (EnsurePool, Spawn or Despawn made one).
  bool HasPool(const engine::Ref<engine::GameObject>& prefab) const;

  // ---- typed front-ends ----

  template <class T>
  void EnsurePool(const engine::Ref<T>& prefab, int preloadCount) {
    EnsurePool(ObjectOf(prefab), preloadCount);
  }
  template <class T>
  engine::Ref<T> Spawn(const engine::Ref<T>& prefab, engine::Vector3 position, engine::Quaternion rotation,
                       const engine::Ref<engine::Transform>& parent, bool worldPositionStays) {
    return ComponentOf<T>(Spawn(ObjectOf(prefab), position, rotation, parent, worldPositionStays));
  }
  template <class T>
  void Despawn(const engine::Ref<T>& spawned) {
    Despawn(ObjectOf(spawned));
  }
  template <class T>
  void DespawnAllOf(const engine::Ref<T>& prefab) {
    DespawnAllOf(ObjectOf(prefab));
  }
  template <class T>
  bool IsSpawned(const engine::Ref<T>& spawned) const {
    return IsSpawned(ObjectOf(spawned));
  }
  template <class T>
  int CountPooled(const engine::Ref<T>& prefab) {
    return CountPooled(ObjectOf(prefab));
  }
  template <class T>
  int CountSpawned(const engine::Ref<T>& prefab) {
    return CountSpawned(ObjectOf(prefab));
  }
  /// Clears the list unless `append`, then adds each parked instance's T in stored order.
  template <class T>
  List<T>& CollectPooled(const engine::Ref<T>& prefab, List<T>& list, bool append) {
    engine::Ref<engine::GameObject> key = ObjectOf(prefab);
    if (!append) list.clear();
    if (const std::vector<engine::Ref<engine::GameObject>>* parked = ParkedOf(key))
      for (const auto& go : *parked) list.push_back(ComponentOf<T>(go));
    return list;
  }
  /// Clears the list unless `append`, then adds each spawned instance's T in spawn order.
  template <class T>
  List<T>& CollectSpawned(const engine::Ref<T>& prefab, List<T>& list, bool append) {
    engine::Ref<engine::GameObject> key = ObjectOf(prefab);
    if (!append) list.clear();
    PruneSpawned();
    for (const auto& [order, s] : spawned_)
      if (s.prefab == key) list.push_back(ComponentOf<T>(s.instance));
    return list;
  }
  template <class T>
  void DestroyPooled(const engine::Ref<T>& prefab) {
    DestroyPooled(ObjectOf(prefab));
  }
  template <class T>
  void DestroyAll(const engine::Ref<T>& prefab) {
    DestroyAll(ObjectOf(prefab));
  }

  // Static forms (the scene's pool).
  template <class T>
  static void EnsurePoolStatic(const engine::Ref<T>& prefab, int preloadCount) {
    GetInstance()->EnsurePool(prefab, preloadCount);
  }
  template <class T>
  static engine::Ref<T> SpawnStatic(const engine::Ref<T>& prefab, engine::Vector3 position,
                                    engine::Quaternion rotation, const engine::Ref<engine::Transform>& parent,
                                    bool worldPositionStays) {
    return GetInstance()->Spawn(prefab, position, rotation, parent, worldPositionStays);
  }
  /// At the prefab's own local position and rotation.
  template <class T>
  static engine::Ref<T> SpawnStatic(const engine::Ref<T>& prefab, const engine::Ref<engine::Transform>& parent,
                                    bool worldPositionStays) {
    engine::Ref<engine::Transform> t = ObjectOf(prefab)->transform();
    return SpawnStatic(prefab, t->localPosition(), t->localRotation(), parent, worldPositionStays);
  }
  template <class T>
  static int CountPooledStatic(const engine::Ref<T>& prefab) {
    return GetInstance()->CountPooled(prefab);
  }
  template <class T>
  static int CountSpawnedStatic(const engine::Ref<T>& prefab) {
    return GetInstance()->CountSpawned(prefab);
  }
  template <class T>
  static List<T>& CollectPooledStatic(const engine::Ref<T>& prefab, List<T>& list, bool append = false) {
    return GetInstance()->CollectPooled(prefab, list, append);
  }
  template <class T>
  static List<T> CollectPooledStatic(const engine::Ref<T>& prefab) {
    List<T> list;
    CollectPooledStatic(prefab, list, false);
    return list;
  }
  template <class T>
  static List<T>& CollectSpawnedStatic(const engine::Ref<T>& prefab, List<T>& list, bool append = false) {
    return GetInstance()->CollectSpawned(prefab, list, append);
  }
  template <class T>
  static List<T> CollectSpawnedStatic(const engine::Ref<T>& prefab) {
    List<T> list;
    CollectSpawnedStatic(prefab, list, false);
    return list;
  }
  template <class T>
  static void DespawnStatic(const engine::Ref<T>& spawned) {
    if (spawned) DespawnStatic(ObjectOf(spawned));
  }
  template <class T>
  static void DespawnAllOfStatic(const engine::Ref<T>& prefab) {
    GetInstance()->DespawnAllOf(prefab);
  }
  template <class T>
  static void DestroyPooledStatic(const engine::Ref<T>& prefab) {
    GetInstance()->DestroyPooled(prefab);
  }
  template <class T>
  static void DestroyAllStatic(const engine::Ref<T>& prefab) {
    GetInstance()->DestroyAll(prefab);
  }

 protected:
  void Awake() override;
  void Start() override;

 private:
  struct Spawned {
    engine::Ref<engine::GameObject> instance;
    engine::Ref<engine::GameObject> prefab;
  };

  /// The prefab's game object; a missing prefab raises NullReferenceError.
  template <class T>
  static engine::Ref<engine::GameObject> ObjectOf(const engine::Ref<T>& c) {
    if constexpr (std::is_same_v<T, engine::GameObject>) {
      if (!c) throw NullReferenceError("ObjectPool: the prefab is missing");
      return c;
    } else {
      static_assert(std::is_base_of_v<engine::Component, T>, "ObjectPool keys by a prefab's component");
      if (!c) throw NullReferenceError("ObjectPool: the prefab is missing");
      return c->gameObject();
    }
  }
  template <class T>
  static engine::Ref<T> ComponentOf(const engine::Ref<engine::GameObject>& go) {
    if constexpr (std::is_same_v<T, engine::GameObject>) {
      return go;
    } else {
      return go ? go->GetComponent<T>() : engine::Ref<T>();
    }
  }
  const std::vector<engine::Ref<engine::GameObject>>* ParkedOf(const engine::Ref<engine::GameObject>& prefab) const;
  std::vector<engine::Ref<engine::GameObject>>& ListOf(const engine::Ref<engine::GameObject>& prefab);
  void Park(const engine::Ref<engine::GameObject>& instance, const engine::Ref<engine::GameObject>& prefab);
  /// Forgets spawned instances that were destroyed elsewhere.
  void PruneSpawned();
  /// Despawns the handed-out instances the filter picks (all for a null prefab),
  /// collected first so the map stays unchanged while it is walked.
  void DespawnWhere(const engine::Ref<engine::GameObject>& prefab);
  static engine::Ref<ObjectPool>& Slot();
  /// Where free instances wait: the pool's own object while it is inactive (the accessor's pool), else an
  /// inactive child made on first need, so a pool placed active in a scene never leaves them awake.
  engine::Ref<engine::Transform> ParkRoot();

  bool preloaded_ = false;
  engine::Ref<engine::Transform> parkRoot_;

  // Keyed by instance id: a freed object's address may come back for another one.
  std::unordered_map<int, std::vector<engine::Ref<engine::GameObject>>> parked_;  // prefab -> parked
  std::map<uint64_t, Spawned> spawned_;                                            // spawn order -> entry
  std::unordered_map<int, uint64_t> orderOf_;                                      // instance -> spawn order
  uint64_t nextOrder_ = 0;
};

/// Typed release through the scene's pool.
struct ObjectPoolUtil {
  /// Hands the component's object back to the scene's pool (made when there is none).
  template <class T>
  static void Release(const engine::Ref<T>& component) {
    ObjectPool::GetInstance()->Despawn(component);
  }
};

}  // namespace kestrel::render
