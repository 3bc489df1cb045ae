#include "engine/Player.h"
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/CullingGroup.h"
#include "engine/Debug.h"
#include "engine/KindOf.h"
#include "engine/Playable.h"
#include "engine/TaskQueue.h"
#include "engine/detail/Guard.h"
#include "engine/detail/SceneTable.h"
#include "engine/ui/CanvasUpdate.h"

namespace kestrel::engine {

namespace {
// Waits on time resume within this much of their deadline, so that decimal
// durations (0.1 s waits on 0.1 s frames) do not lose a frame to rounding.
constexpr double kTimeTolerance = 1e-6;

std::vector<Player*>& Stack() {
  static auto* stack = new std::vector<Player*>();
  return *stack;
}
}  // namespace

Player::Player(std::shared_ptr<IClock> clock) : clock_(std::move(clock)) {
  if (!clock_) clock_ = std::make_shared<SteadyClock>();
  startNs_ = lastNs_ = clock_->Now().count();
  Stack().push_back(this);
}

Player::~Player() {
  shuttingDown_ = true;
  // Roots first, in reverse, so that hooks see their parents alive.
  std::vector<Ref<GameObject>> roots = GetRootGameObjects();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    if (GameObject* g = it->get()) DestroyGameObjectNow(g);
  }
  for (auto& co : coroutines_) {
    co->done_ = true;
    co->child_.reset();
    co->waiters_.clear();
    co->routine_.reset();
  }
  coroutines_.clear();
  FreeGraveyard();
  auto& s = Stack();
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

Player& Player::Current() {
  auto& s = Stack();
  if (s.empty()) {
    // Never destroyed: objects may be reached until the process ends.
    new Player();
  }
  return *s.back();
}

bool Player::HasCurrent() { return !Stack().empty(); }

detail::SceneTable& Player::sceneTable() {
  if (!scenes_) scenes_ = std::make_unique<detail::SceneTable>();
  return *scenes_;
}

detail::PhysicsWorld& Player::physicsWorld() {
  if (!physics_) physics_.reset(detail::NewPhysicsWorld(*this));
  return *physics_;
}

namespace {
std::vector<Player::FrameService>& FrameServices() {
  static std::vector<Player::FrameService> services;
  return services;
}
}  // namespace

void Player::AddFrameService(FrameService service) {
  auto& all = FrameServices();
  if (service && std::find(all.begin(), all.end(), service) == all.end()) all.push_back(service);
}

double Player::realtimeSinceStartup() const { return static_cast<double>(clock_->Now().count() - startNs_) / 1e9; }

void Player::SetTimeScale(double scale) {
  if (!(scale >= 0.0 && scale <= 100.0)) {
    Debug::LogError("Time.timeScale is out of range; it needs to be between 0 and 100.");
    return;
  }
  timeScale_ = scale;
}

void Player::SetFixedDeltaTime(double step) {
  if (!(step >= 0.0001 && step <= 10.0)) {
    Debug::LogError("Time.fixedDeltaTime is out of range; it needs to be between 0.0001 and 10 seconds.");
    return;
  }
  fixedDeltaTime_ = step;
}

void Player::SetMaximumDeltaTime(double max) {
  if (!(max > 0.0) || !std::isfinite(max)) {
    Debug::LogError("Time.maximumDeltaTime must be a positive number of seconds.");
    return;
  }
  maximumDeltaTime_ = std::max(max, fixedDeltaTime_);
}

// ---- objects ----

GameObject* Player::NewGameObject(std::string name) {
  auto go = std::unique_ptr<GameObject>(new GameObject(std::move(name), this));
  GameObject* raw = go.get();
  raw->objectIndex_ = static_cast<int>(objects_.size());
  objects_.push_back(std::move(go));
  raw->sceneHandle_ = sceneTable().CreationScene();
  auto t = std::make_unique<Transform>();
  roots_.push_back(t.get());
  raw->Attach(std::move(t));
  return raw;
}

void Player::Register(Behaviour* b) {
  b->updateIndex_ = static_cast<int>(behaviours_.size());
  behaviours_.push_back(b);
  startsPending_ = true;
}

void Player::Unregister(Behaviour* b) {
  if (b->updateIndex_ >= 0 && b->updateIndex_ < static_cast<int>(behaviours_.size()) &&
      behaviours_[b->updateIndex_] == b) {
    behaviours_[b->updateIndex_] = nullptr;
    behavioursDirty_ = true;
  }
  b->updateIndex_ = -1;
}

std::vector<Ref<GameObject>> Player::GetRootGameObjects() const {
  std::vector<Ref<GameObject>> out;
  out.reserve(roots_.size());
  for (Transform* t : roots_) {
    if (!t->owner_->destroyed_) out.emplace_back(t->owner_);
  }
  return out;
}

std::vector<Component*> Player::FindComponents(GameObject::TypeTest test, bool includeInactive) const {
  std::vector<Component*> out;
  for (const auto& go : objects_) {
    if (!go || go->destroyed_) continue;
    if (!includeInactive && !go->activeInHierarchy_) continue;
    for (Component* c : go->CollectComponents(test)) out.push_back(c);
  }
  return out;
}

size_t Player::objectCount() const {
  // Slots emptied mid-frame (objects taken into prefab assets) are compacted at the frame's end.
  return static_cast<size_t>(std::count_if(objects_.begin(), objects_.end(), [](const auto& g) { return g != nullptr; }));
}

size_t Player::coroutineCount() const {
  return static_cast<size_t>(
      std::count_if(coroutines_.begin(), coroutines_.end(), [](const CoroutinePtr& c) { return !c->done_; }));
}

// ---- destruction ----

void Player::QueueDestroy(Object* o, double delay) {
  if (delay > 0) {
    delayed_.push_back({Ref<Object>(o), time_ + delay});
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(o)) {
    if (go->destroyPending_) return;
    go->destroyPending_ = true;
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    if (dynamic_cast<Transform*>(c)) {
      Debug::LogError("Destroying the Transform component is not allowed; destroy the game object instead.", c);
      return;
    }
    if (c->destroyPending_) return;
    c->destroyPending_ = true;
  }
  destroyQueue_.emplace_back(o);
}

void Player::DestroyNow(Object* o) {
  if (auto* go = dynamic_cast<GameObject*>(o)) {
    DestroyGameObjectNow(go);
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    DestroyComponentNow(c);
  } else if (o) {
    o->KillSlot();
  }
}

void Player::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  if (dynamic_cast<Transform*>(c)) {
    Debug::LogError("Destroying the Transform component is not allowed; destroy the game object instead.", c);
    return;
  }
  c->destroyed_ = true;
  auto* b = dynamic_cast<Behaviour*>(c);
  if (b) StopAll(b);
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    detail::Guarded(c, [&] { c->OnDisable(); });
  }
  if (c->awoken_) detail::Guarded(c, [&] { c->OnDestroy(); });
  if (b) {
    StopAll(b);  // OnDisable / OnDestroy may not start new ones, but be sure
    Unregister(b);
  }
  c->KillSlot();
  GameObject* go = c->owner_;
  auto& comps = go->components_;
  for (auto it = comps.begin(); it != comps.end(); ++it) {
    if (it->get() == c) {
      graveyard_.push_back(std::move(*it));
      comps.erase(it);
      break;
    }
  }
}

void Player::DestroyGameObjectNow(GameObject* root) {
  if (root->destroyed_) return;
  std::vector<GameObject*> tree;
  root->CollectSubtree(tree);
  for (GameObject* g : tree) g->destroyed_ = true;
  for (GameObject* g : tree) {
    for (auto& c : g->components_) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) StopAll(b);
    }
  }
  // All OnDisable first, then all OnDestroy, parents before children.
  for (GameObject* g : tree) {
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        detail::Guarded(c, [&] { c->OnDisable(); });
      }
    }
  }
  for (GameObject* g : tree) {
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (c->awoken_ && !c->destroyed_) {
        c->destroyed_ = true;
        detail::Guarded(c, [&] { c->OnDestroy(); });
      }
    }
  }
  // Hooks may have hung new objects below the dying ones: they go too.
  for (size_t i = 0; i < tree.size(); ++i) {
    for (Transform* child : std::vector<Transform*>(tree[i]->transform_->children_)) {
      if (!child->owner_->destroyed_) DestroyGameObjectNow(child->owner_);
    }
  }
  // Unlink from the live part of the hierarchy (hooks may also have moved dying
  // objects elsewhere), then kill every handle and park the memory.
  for (GameObject* g : tree) {
    Transform* t = g->transform_;
    if (!t->parent_ || !t->parent_->owner_->destroyed_ || g == root) {
      auto& sib = t->Siblings();
      sib.erase(std::remove(sib.begin(), sib.end(), t), sib.end());
      t->parent_ = nullptr;
    }
  }
  for (GameObject* g : tree) {
    for (auto& c : g->components_) {
      c->destroyed_ = true;
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        StopAll(b);
        Unregister(b);
      }
      c->KillSlot();
    }
    g->KillSlot();
    if (g->objectIndex_ >= 0 && g->objectIndex_ < static_cast<int>(objects_.size()) &&
        objects_[g->objectIndex_].get() == g) {
      graveyard_.push_back(std::move(objects_[g->objectIndex_]));
    }
    g->objectIndex_ = -1;
  }
}

void Player::ProcessDestroyQueue() {
  // OnDestroy may destroy more; a few rounds settle all but pathological chains.
  for (int round = 0; round < 8 && !destroyQueue_.empty(); ++round) {
    std::vector<Ref<Object>> queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (const Ref<Object>& r : queue) {
      if (Object* o = r.get()) DestroyNow(o);
    }
  }
}

void Player::FreeGraveyard() {
  graveyard_.clear();
  // Compact the object list. The objects before its first empty slot keep their places and
  // indexes: most frames destroy nothing, and touching every object each frame is not free.
  size_t w = 0;
  while (w < objects_.size() && objects_[w]) ++w;
  for (size_t i = w; i < objects_.size(); ++i) {
    if (!objects_[i]) continue;
    if (w != i) objects_[w] = std::move(objects_[i]);
    objects_[w]->objectIndex_ = static_cast<int>(w);
    ++w;
  }
  objects_.resize(w);
  if (behavioursDirty_) {
    size_t bw = 0;
    for (size_t i = 0; i < behaviours_.size(); ++i) {
      Behaviour* b = behaviours_[i];
      if (!b) continue;
      b->updateIndex_ = static_cast<int>(bw);
      behaviours_[bw++] = b;
    }
    behaviours_.resize(bw);
    behavioursDirty_ = false;
  }
  size_t cw = 0;
  for (size_t i = 0; i < coroutines_.size(); ++i) {
    if (coroutines_[i]->done_) {
      coroutines_[i]->child_.reset();
      coroutines_[i]->waiters_.clear();
      continue;
    }
    if (cw != i) coroutines_[cw] = std::move(coroutines_[i]);
    ++cw;
  }
  coroutines_.resize(cw);
}

// ---- application events ----

void Player::SetApplicationPaused(bool paused) {
  paused_ = paused;
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->awoken_ && !b->destroyed_ && b->owner_->activeInHierarchy_) {
      detail::Guarded(b, [&] { b->OnApplicationPause(paused); });
    }
  }
}

void Player::SetApplicationFocus(bool focused) {
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->awoken_ && !b->destroyed_ && b->owner_->activeInHierarchy_) {
      detail::Guarded(b, [&] { b->OnApplicationFocus(focused); });
    }
  }
}

void Player::Quit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->awoken_ && !b->destroyed_ && b->owner_->activeInHierarchy_) {
      detail::Guarded(b, [&] { b->OnApplicationQuit(); });
    }
  }
}

// ---- the frame ----

void Player::RunStarts() {
  if (!startsPending_) return;
  // Cleared first: a Start that enables or adds a behaviour sets it again.
  startsPending_ = false;
  for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && !b->started_ && b->enableCalled_) {
      b->started_ = true;
      detail::Guarded(b, [&] { b->Start(); });
    }
  }
}

void Player::Tick() {
  // 1. time
  int64_t now = clock_->Now().count();
  double raw = static_cast<double>(now - lastNs_) / 1e9;
  if (raw < 0) raw = 0;  // a clock that stepped back does not run time backwards
  lastNs_ = now;
  ++frameCount_;
  unscaledDeltaTime_ = raw;
  unscaledTime_ += raw;
  deltaTime_ = std::min(raw, maximumDeltaTime_) * timeScale_;
  // An exponential average: one long frame moves it by a fifth.
  smoothDeltaTime_ = frameCount_ == 1 ? deltaTime_ : smoothDeltaTime_ + (deltaTime_ - smoothDeltaTime_) * 0.2;
  time_ += deltaTime_;
  if (inputSource_) detail::Guarded(nullptr, inputSource_);
  TaskQueue::Main().RunDue();
  for (FrameService service : FrameServices()) detail::Guarded(nullptr, service);

  // 2. delayed destroys that fell due
  if (!delayed_.empty()) {
    std::vector<DelayedDestroy> keep;
    for (auto& d : delayed_) {
      if (d.due <= time_ + kTimeTolerance) {
        if (Object* o = d.object.get()) QueueDestroy(o, 0);
      } else {
        keep.push_back(d);
      }
    }
    delayed_ = std::move(keep);
  }

  // 2b. scene loads and other engine work that waited for this frame
  if (scenes_) scenes_->OnFrameStart();

  // 3. fixed steps
  while (fixedTime_ + fixedDeltaTime_ <= time_ + kTimeTolerance) {
    fixedTime_ += fixedDeltaTime_;
    inFixedStep_ = true;
    RunStarts();
    for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {
      Behaviour* b = behaviours_[i];
      if (b && b->started_ && b->enableCalled_) detail::Guarded(b, [&] { b->FixedUpdate(); });
    }
    if (physics_) detail::RunFixedPhysicsStep(*physics_, static_cast<float>(fixedDeltaTime_));
    RunWaitPass(Coroutine::Wait::FixedUpdate);
    inFixedStep_ = false;
  }

  // 4. Start and Update
  RunStarts();
  for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->started_ && b->enableCalled_) detail::Guarded(b, [&] { b->Update(); });
  }

  // 5. coroutines
  RunCoroutinePass();

  // 5b. playables graphs that follow game time, after the Update work they read
  PlayableGraph::UpdateGraphs(static_cast<float>(deltaTime_), static_cast<float>(unscaledDeltaTime_));

  // 6. LateUpdate
  for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->started_ && b->enableCalled_) detail::Guarded(b, [&] { b->LateUpdate(); });
  }

  // 6'. the canvases' layout pass, before anything renders: the elements registered for a rebuild and
  // the rects marked for one since the last frame
  detail::Guarded(nullptr, [] { CanvasUpdateRegistry::PerformUpdate(); });

  // 6a. the cameras render: their callbacks and command buffers
  Camera::RenderFrame();

  // 6b. culling groups evaluate against their cameras, as a render would
  CullingGroup::EvaluateAll();

  // 6c. the behaviours on each enabled camera's object, just before it renders;
  // a render callback had its OnPreRender in the camera's render above.
  for (Camera* camera : Camera::allCameras()) {
    for (const Ref<Behaviour>& b : camera->gameObject()->GetComponents<Behaviour>()) {
      if (!b || !b->started_ || !b->enableCalled_ || KindCast<ICameraRenderCallbacks>(b.get())) continue;
      detail::Guarded(b.get(), [&] { b->OnPreRender(); });
    }
  }

  // 7. end of frame
  RunWaitPass(Coroutine::Wait::EndOfFrame);

  // 8. destroys and memory
  ProcessDestroyQueue();
  FreeGraveyard();
}

// ---- coroutines ----

CoroutinePtr Player::StartCoroutine(Behaviour* owner, EnumeratorPtr routine, bool nested) {
  auto co = std::make_shared<Coroutine>(std::move(routine), owner);
  co->nested_ = nested;
  coroutines_.push_back(co);
  Step(co.get());
  return co;
}

// The list keeps every coroutine alive until the end of the frame, so raw
// pointers are safe within a frame even when the list grows.
void Player::Step(Coroutine* co) {
  for (;;) {
    if (co->done_) return;
    IEnumerator* routine = co->routine_.get();
    if (co->child_) co->child_.reset();
    if (co->waitObject_) co->waitObject_.reset();
    co->running_ = true;
    bool more = false;
    bool ok = true;
    try {
      more = routine->MoveNext();
    } catch (const std::exception& e) {
      ok = false;
      Debug::LogException(e, co->owner_.get());
    } catch (...) {
      ok = false;
      Debug::LogException(std::current_exception(), co->owner_.get());
    }
    co->running_ = false;
    if (co->done_) {  // stopped from inside its own step
      co->routine_.reset();
      return;
    }
    if (!ok || !more) {
      Finish(co, false);
      return;
    }
    co->yieldFrame_ = frameCount_;
    co->wait_ = Coroutine::Wait::Frame;
    const YieldValue& v = routine->Current();
    if (v.kind() == YieldValue::Kind::Null || v.kind() == YieldValue::Kind::Boxed) return;  // next frame
    Behaviour* owner = co->owner_.get();
    if (v.kind() == YieldValue::Kind::Enumerator) {
      CoroutinePtr child = StartCoroutine(owner, v.enumerator(), true);
      if (child->done_) continue;  // ended within its first step: go on at once
      co->wait_ = Coroutine::Wait::Child;
      co->child_ = child;
      child->waiters_.push_back(co->shared_from_this());
      return;
    }
    YieldInstruction* y = v.instruction().get();
    if (auto* c = dynamic_cast<Coroutine*>(y)) {
      if (c == co) {
        Debug::LogError("A coroutine cannot wait for itself; it resumes next frame.", owner);
        return;
      }
      if (c->done_) continue;
      co->wait_ = Coroutine::Wait::Child;
      co->child_ = std::static_pointer_cast<Coroutine>(v.instruction());
      c->waiters_.push_back(co->shared_from_this());
    } else if (auto* w = dynamic_cast<WaitForSeconds*>(y)) {
      co->wait_ = Coroutine::Wait::Seconds;
      co->until_ = time() + w->seconds();
    } else if (auto* r = dynamic_cast<WaitForSecondsRealtime*>(y)) {
      co->wait_ = Coroutine::Wait::Realtime;
      co->until_ = realtimeSinceStartup() + r->waitTime();
    } else if (dynamic_cast<WaitForEndOfFrame*>(y)) {
      co->wait_ = Coroutine::Wait::EndOfFrame;
    } else if (dynamic_cast<WaitForFixedUpdate*>(y)) {
      co->wait_ = Coroutine::Wait::FixedUpdate;
    } else if (dynamic_cast<AsyncOperation*>(y)) {
      co->wait_ = Coroutine::Wait::Async;
      co->waitObject_ = v.instruction();
    } else if (dynamic_cast<CustomYieldInstruction*>(y)) {
      co->wait_ = Coroutine::Wait::Custom;
      co->waitObject_ = v.instruction();
    }
    return;
  }
}

void Player::Finish(Coroutine* co, bool stopped) {
  if (co->done_) return;
  co->done_ = true;
  if (!co->running_) co->routine_.reset();
  co->waitObject_.reset();
  CoroutinePtr child = std::move(co->child_);
  co->child_.reset();
  if (stopped && child && child->nested_) Stop(child.get());
  std::vector<CoroutinePtr> waiters = std::move(co->waiters_);
  co->waiters_.clear();
  for (const CoroutinePtr& w : waiters) {
    if (w->done_ || w->child_.get() != co) continue;
    w->child_.reset();
    if (stopped) {
      // Resumed in the next frame's pass, not from inside whatever stopped it.
      w->wait_ = Coroutine::Wait::Frame;
      w->yieldFrame_ = frameCount_;
    } else {
      Step(w.get());
    }
  }
}

void Player::Stop(Coroutine* co) {
  if (co) Finish(co, true);
}

void Player::StopAll(Behaviour* owner) {
  Ref<Behaviour> ref(owner);
  for (size_t i = 0; i < coroutines_.size(); ++i) {
    Coroutine* co = coroutines_[i].get();
    if (!co->done_ && co->owner_.slotIndex() == ref.slotIndex() &&
        co->owner_.slotGeneration() == ref.slotGeneration()) {
      Stop(co);
    }
  }
}

void Player::RunCoroutinePass() {
  double realtime = realtimeSinceStartup();
  for (size_t i = 0, n = coroutines_.size(); i < n; ++i) {
    Coroutine* co = coroutines_[i].get();
    if (co->done_ || co->running_ || co->yieldFrame_ >= frameCount_) continue;
    bool resume = false;
    switch (co->wait_) {
      case Coroutine::Wait::Frame: resume = true; break;
      case Coroutine::Wait::Seconds: resume = time_ + kTimeTolerance >= co->until_; break;
      case Coroutine::Wait::Realtime: resume = realtime + kTimeTolerance >= co->until_; break;
      case Coroutine::Wait::Async:
        resume = static_cast<AsyncOperation*>(co->waitObject_.get())->isDone();
        break;
      case Coroutine::Wait::Custom: {
        auto* custom = static_cast<CustomYieldInstruction*>(co->waitObject_.get());
        bool keepWaiting = true;
        if (!detail::Guarded(co->owner_.get(), [&] { keepWaiting = custom->keepWaiting(); })) {
          Finish(co, false);
          continue;
        }
        resume = !keepWaiting;
        break;
      }
      default: break;
    }
    if (resume) Step(co);
  }
}

void Player::RunWaitPass(Coroutine::Wait kind) {
  std::vector<Coroutine*> due;
  for (const CoroutinePtr& co : coroutines_) {
    if (!co->done_ && co->wait_ == kind) due.push_back(co.get());
  }
  for (Coroutine* co : due) {
    if (!co->done_ && co->wait_ == kind) Step(co);
  }
}

}  // namespace kestrel::engine
