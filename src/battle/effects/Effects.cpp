/*
 * Runs pooled visual effects from setup through a delayed start and a timed end back to the pool.
 * A set-up effect stays hidden until Tick finds its delay over; later ticks add up frame time
 * until Finish takes it out of EffectManager and EffectPool stacks it by key. Manager and effect
 * each edit one list and iterate a second, copied when a flag marks a change, so entries can be
 * added or removed during a tick. Parts are raw pointers that their users must keep alive.
 */
#include "battle/effects/Effects.h"

#include <algorithm>
#include <stdexcept>

#include "core/CollectionErrors.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "session/AssetProvider.h"

namespace kestrel::battle {

EffectParams EffectParams::Create(std::string name, engine::Vector3 position, engine::Quaternion rotation,
                                  float duration) {
  EffectParams p;
  p.SetName(std::move(name));
  p.SetPosition(position);
  p.SetRotation(rotation);
  p.SetDuration(duration);
  return p;
}

// ---- EffectObject

float EffectObject::Clock() const {
  return useGameTime_ ? engine::Time::time() : engine::Time::realtimeSinceStartup();
}

void EffectObject::ResetState() {
  active_ = started_ = partsChanged_ = loop_ = false;
  elapsed_ = 0;
}

void EffectObject::OnCreated() { ResetState(); }

void EffectObject::Setup(const IEffectParams& params) {
  active_ = true;
  elapsed_ = 0;
  started_ = false;
  partsChanged_ = false;
  // Set again on every setup, so a caller that wants to keep the effect out of the pool clears it
  // after Spawn. The loop flag is not touched here; ResetState cleared it on creation or
  // recycling.
  returnToPool_ = true;
  transform_ = gameObject_ ? gameObject_->transform() : nullptr;
  if (engine::Transform* t = transform_.get()) t->SetPositionAndRotation(params.GetPosition(), params.GetRotation());
  key_ = params.GetName();
  delay_ = params.GetDelay();
  duration_ = params.GetDuration();
  // The clock has to be chosen before startTime_ is read, because Clock() depends on it; a delay
  // measured across two different clocks would be wrong.
  useGameTime_ = params.GetUseGameTime();
  startTime_ = Clock();
  if (engine::GameObject* go = gameObject_.get()) go->SetActive(false);
}

void EffectObject::Tick(float dt) {
  if (!active_) return;
  if (!started_) {
    // The comparison is strict: with a start time of 10 and a delay of 0.5 the effect starts on
    // the first tick whose clock reads above 10.5. Without a delay it starts on its first tick.
    if (delay_ <= 0 || Clock() - startTime_ > delay_) started_ = true;
    if (started_) OnStarted();
    return;  // the starting frame does not count
  }
  // Running time is the sum of dt, not a reading of Clock(). With a duration of 1 and steps of
  // 0.25 the fourth counted tick reaches 1 and carries on; the fifth gives 1.25 and finishes
  // without ticking the parts.
  elapsed_ += dt;
  if (elapsed_ > duration_ && !loop_) {
    Finish();
    return;
  }
  if (partsChanged_) {
    partsChanged_ = false;
    partsWorking_ = parts_;
  }
  for (IEffectPart* part : partsWorking_) part->Tick(dt);
}

void EffectObject::OnStarted() {
  if (engine::GameObject* go = gameObject_.get(); go && started_) go->SetActive(true);
}

void EffectObject::OnFinished() {
  active_ = false;
  if (engine::GameObject* go = gameObject_.get()) go->SetActive(false);
}

void EffectObject::Finish() {
  // Without the pool the effect stays registered; the base OnFinished clears active_, which makes
  // later ticks return at once.
  if (!returnToPool_) {
    OnFinished();
    return;
  }
  // Unregistering may drop the last other reference, so self keeps the effect alive until the pool
  // has taken it.
  std::shared_ptr<EffectObject> self = shared_from_this();
  if (EffectManager* manager = EffectManager::GetInstance()) {
    manager->Unregister(this);
  } else {
    Log::ErrorFormat("effect {0} finished without an effect manager", key_);
  }
  EffectPool::Release(self);
}

void EffectObject::Stop() {
  duration_ = kStopped;
  loop_ = false;
  Finish();
}

void EffectObject::OnRecycled() {
  ResetState();
  ClearParts();
  if (engine::GameObject* go = gameObject_.get()) go->SetActive(false);
}

void EffectObject::Destroy() {
  if (EffectManager* manager = EffectManager::GetInstance()) manager->Unregister(this);
  ResetState();
  ClearParts();
  if (engine::GameObject* go = gameObject_.get()) engine::Object::DestroyImmediate(go);
  gameObject_ = nullptr;
}

void EffectObject::AddPart(IEffectPart* part) {
  if (!part || std::find(parts_.begin(), parts_.end(), part) != parts_.end()) return;
  part->Attach(this);
  parts_.push_back(part);
  partsChanged_ = true;
}

void EffectObject::RemovePart(IEffectPart* part) {
  auto it = std::find(parts_.begin(), parts_.end(), part);
  if (it == parts_.end()) return;
  parts_.erase(it);
  partsChanged_ = true;
}

void EffectObject::ClearParts() {
  parts_.clear();
  partsChanged_ = true;
}

std::string EffectObject::GetName() const {
  engine::GameObject* go = gameObject_.get();
  return go ? go->name() : std::string();
}

void EffectObject::Stamp() { stamp_ = engine::Time::time(); }

// ---- EffectPool

namespace {
// Allocated once and never freed, so the map stays usable while other statics are destroyed at
// exit.
std::map<std::string, ObjectStack<std::shared_ptr<IEffect>>, std::less<>>& Stacks() {
  static auto* stacks = new std::map<std::string, ObjectStack<std::shared_ptr<IEffect>>, std::less<>>();
  return *stacks;
}
}  // namespace

std::shared_ptr<IEffect> EffectPool::Get(const std::string& key) {
  auto it = Stacks().find(key);
  return it == Stacks().end() ? nullptr : it->second.Pop();
}

void EffectPool::Release(std::shared_ptr<IEffect> effect) {
  if (!effect) return;
  // The key is copied before OnRecycled runs, so an override that resets it cannot change which
  // stack the effect goes to.
  const std::string key = effect->GetKey();
  effect->OnRecycled();
  Stacks()[key].Push(std::move(effect));
}

void EffectPool::Clear() {
  auto& stacks = Stacks();
  for (auto& [key, stack] : stacks) {
    for (const std::shared_ptr<IEffect>& e : stack)
      if (e) e->Destroy();
    stack.Clear();
  }
  stacks.clear();
}

int EffectPool::IdleCount(const std::string& key) {
  auto it = Stacks().find(key);
  return it == Stacks().end() ? 0 : it->second.GetCount();
}

// ---- EffectManager

void EffectManager::Register(std::shared_ptr<IEffect> effect) {
  if (!effect) {
    Log::Error("EffectManager: a null effect cannot be registered");
    return;
  }
  if (std::find(registered_.begin(), registered_.end(), effect) != registered_.end())
    throw InvalidOperationError("EffectManager: the effect " + effect->GetKey() + " is registered already");
  registered_.push_back(std::move(effect));
  dirty_ = true;
}

bool EffectManager::Unregister(const IEffect* effect) {
  if (!effect) throw ArgumentNullError("EffectManager: effect");
  auto it = std::find_if(registered_.begin(), registered_.end(),
                         [&](const std::shared_ptr<IEffect>& e) { return e.get() == effect; });
  if (it == registered_.end()) return false;
  registered_.erase(it);
  dirty_ = true;
  return true;
}

void EffectManager::Refresh() {
  if (!dirty_) return;
  dirty_ = false;
  working_ = registered_;  // reuses the working list's room
}

void EffectManager::Update() {
  Refresh();
  if (working_.empty()) return;
  const float dt = engine::Time::deltaTime();
  for (const std::shared_ptr<IEffect>& e : working_) e->Tick(dt);
}

void EffectManager::ClearAll() {
  // Forcing the flag makes working_ an exact copy of registered_, so effects registered since the
  // last frame are recycled as well.
  dirty_ = true;
  Refresh();
  for (std::shared_ptr<IEffect>& e : working_) EffectPool::Release(std::move(e));
  working_.clear();
  registered_.clear();
}

// ---- EffectFactory

EffectManager* EffectFactory::RequireManager(const std::string& name) {
  EffectManager* manager = EffectManager::GetInstance();
  if (!manager) Log::ErrorFormat("effect {0}: no effect manager (no battle is running); nothing is spawned", name);
  return manager;
}

engine::Ref<engine::GameObject> EffectFactory::Instantiate(const IEffectParams& params) {
  engine::Ref<engine::GameObject> prefab = params.GetAsset();
  // A request named "spark" without an asset of its own loads "effects/spark".
  if (!prefab) prefab = session::AssetProvider::GetInstance().Load<engine::GameObject>(kPrefabPrefix + params.GetName());
  if (!prefab) {
    Log::ErrorFormat("effect {0}: the prefab is not available", params.GetName());
    return nullptr;
  }
  return engine::Object::Instantiate(prefab);
}

}  // namespace kestrel::battle
