#pragma once
// The frame loop. One Player owns the live game objects and runs each frame:
//
//   1. time advance from the clock (deltaTime capped by maximumDeltaTime,
//      scaled by timeScale; unscaled and real time are not capped), then the
//      main task queue (TaskQueue::Main) and the frame services
//   2. due delayed destroys are queued
//   3. fixed steps while fixedTime + fixedDeltaTime <= time: Start for new
//      behaviours, FixedUpdate, a physics step with its messages (while
//      automatic simulation is on), WaitForFixedUpdate coroutines
//   4. Start for behaviours that have not started, then Update
//   5. coroutines (null, seconds, real time, async operations, custom waits)
//      then the playables graphs in game-time modes (PlayableGraph::UpdateGraphs)
//   6. LateUpdate
//   7. WaitForEndOfFrame coroutines
//   8. deferred destroys, then memory of killed objects is freed
//
// Behaviours run in the order they were added. A behaviour added during a pass
// first runs in the next frame. Every hook and coroutine step is guarded: an
// exception is logged through Debug::LogException and the frame goes on (a
// coroutine that raised ends).
//
// The player constructed last is the current one (Time, GameObject::Create);
// destroying it restores the previous one. Without one, a default player on
// the steady clock is made on first use. All roots form one list; each root
// records its scene (SceneManager.h), and scene loads that wait for a frame
// are activated at the start of the frame, before the fixed steps.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Clock.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/physics/detail/PhysicsHooks.h"

namespace kestrel::engine {

class Behaviour;
namespace detail {
class SceneTable;
class PhysicsWorld;
}  // namespace detail

class Player {
 public:
  /// A null clock means the steady clock.
  explicit Player(std::shared_ptr<IClock> clock = nullptr);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  static Player& Current();
  static bool HasCurrent();
  /// A component of this player was enabled: the next Start pass looks for behaviours to start.
  void NoteStartPending() { startsPending_ = true; }

  /// Engine services whose work ends off the main thread (web requests) finish
  /// it here: every player runs each registered step once per frame, right
  /// after the time advance. Registering a step twice has no effect.
  using FrameService = void (*)();
  static void AddFrameService(FrameService service);

  /// Sets the frame's input, as a device poll would: runs in every frame right
  /// after the time advance, before anything of the frame reads the input.
  void SetInputSource(std::function<void()> source) { inputSource_ = std::move(source); }

  /// Runs one frame.
  void Tick();

  // Time (read through the Time front).
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  double frameTime() const { return time_; }
  double deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  double unscaledTime() const { return unscaledTime_; }
  double unscaledDeltaTime() const { return unscaledDeltaTime_; }
  /// The scaled frame time smoothed over recent frames (the first frame's own time at first).
  double smoothDeltaTime() const { return smoothDeltaTime_; }
  double fixedTime() const { return fixedTime_; }
  double realtimeSinceStartup() const;
  int64_t frameCount() const { return frameCount_; }
  double timeScale() const { return timeScale_; }
  void SetTimeScale(double scale);
  double fixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(double step);
  double maximumDeltaTime() const { return maximumDeltaTime_; }
  void SetMaximumDeltaTime(double max);
  bool inFixedTimeStep() const { return inFixedStep_; }

  // Application events, sent to every woken behaviour on an active object.
  void SetApplicationPaused(bool paused);
  void SetApplicationFocus(bool focused);
  bool paused() const { return paused_; }
  /// Sends OnApplicationQuit and sets quitRequested (the host stops its loop).
  void Quit();
  bool quitRequested() const { return quitRequested_; }

  std::vector<Ref<GameObject>> GetRootGameObjects() const;
  /// Every live component of a type; inactive objects only when asked.
  std::vector<Component*> FindComponents(GameObject::TypeTest test, bool includeInactive) const;
  template <class T>
  std::vector<Ref<T>> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<Ref<T>> out;
    for (Component* c : FindComponents(&GameObject::IsA<T>, includeInactive)) out.emplace_back(static_cast<T*>(c));
    return out;
  }
  template <class T>
  Ref<T> FindObjectOfType(bool includeInactive = false) const {
    auto all = FindComponents(&GameObject::IsA<T>, includeInactive);
    return all.empty() ? Ref<T>() : Ref<T>(static_cast<T*>(all.front()));
  }
  /// The loaded scenes and pending scene loads (see SceneManager.h).
  detail::SceneTable& sceneTable();
  /// The physics scene (made on first use) and whether one exists yet.
  detail::PhysicsWorld& physicsWorld();
  detail::PhysicsWorld* physicsWorldIfMade() const { return physics_.get(); }

  /// Number of live game objects (tests, diagnostics).
  size_t objectCount() const;
  size_t coroutineCount() const;

 private:
  std::function<void()> inputSource_;
  friend class Object;
  friend class GameObject;
  friend class Component;
  friend class Behaviour;
  friend class Transform;

  struct DelayedDestroy {
    Ref<Object> object;
    double due;
  };

  GameObject* NewGameObject(std::string name);
  void Register(Behaviour* b);
  void Unregister(Behaviour* b);
  void AddRoot(Transform* t, int index = -1);
  void RemoveRoot(Transform* t);

  // Destruction.
  void QueueDestroy(Object* o, double delay);
  void DestroyNow(Object* o);
  void DestroyComponentNow(Component* c);
  void DestroyGameObjectNow(GameObject* go);
  void ProcessDestroyQueue();
  void FreeGraveyard();

  // Coroutines.
  CoroutinePtr StartCoroutine(Behaviour* owner, EnumeratorPtr routine, bool nested);
  /// Advances a coroutine and files it under what it yielded.
  void Step(Coroutine* co);
  void Finish(Coroutine* co, bool stopped);
  void Stop(Coroutine* co);
  void StopAll(Behaviour* owner);
  void RunCoroutinePass();
  void RunWaitPass(Coroutine::Wait kind);

  // Guarded hook calls.
  void RunStarts();
  template <class F>
  void Guard(Object* context, F&& f);

  std::shared_ptr<IClock> clock_;
  Player* previous_ = nullptr;
  int64_t startNs_ = 0;
  int64_t lastNs_ = 0;

  double time_ = 0, deltaTime_ = 0, unscaledTime_ = 0, unscaledDeltaTime_ = 0, fixedTime_ = 0, smoothDeltaTime_ = 0;
  double timeScale_ = 1.0, fixedDeltaTime_ = 0.02, maximumDeltaTime_ = 1.0 / 3.0;
  int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool shuttingDown_ = false;

  // Declared before the objects so that it outlives their colliders.
  std::unique_ptr<detail::PhysicsWorld, detail::PhysicsWorldDeleter> physics_;
  std::vector<std::unique_ptr<GameObject>> objects_;  // owned; index kept in the slot order
  std::vector<Transform*> roots_;
  std::vector<Behaviour*> behaviours_;  // update order; null slots compacted at frame end
  bool behavioursDirty_ = false;
  // A behaviour may be waiting for its Start (one was added or enabled since
  // the last pass), so an idle frame does not walk every behaviour for it.
  bool startsPending_ = false;
  std::vector<CoroutinePtr> coroutines_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<DelayedDestroy> delayed_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  std::unique_ptr<detail::SceneTable> scenes_;
};

}  // namespace kestrel::engine
