#pragma once
// Visual effects of the battle. A spawn request (EffectParams) names a prefab;
// the factory reuses an idle effect of that name and type from EffectPool or
// instantiates the prefab anew, sets it up (hidden) and registers it with the
// EffectManager, which ticks every registered effect each frame. An effect
// shows once its delay has passed and finishes once its duration has passed
// (never with an infinite duration or the loop flag), going back to the pool
// hidden. At the session's release the manager sends every running effect to
// the pool and the pool destroys what it holds. Main thread only.

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/BattleSingleton.h"
#include "core/ObjectStack.h"
#include "core/Singleton.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class IEffectParams {
 public:
  virtual ~IEffectParams() = default;
  virtual void SetName(std::string name) = 0;
  virtual const std::string& GetName() const = 0;
  virtual void SetAsset(engine::Ref<engine::GameObject> asset) = 0;
  virtual engine::Ref<engine::GameObject> GetAsset() const = 0;
  virtual void SetPosition(engine::Vector3 p) = 0;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual void SetRotation(engine::Quaternion q) = 0;
  virtual engine::Quaternion GetRotation() const = 0;
  virtual void SetDelay(float seconds) = 0;
  virtual float GetDelay() const = 0;
  virtual void SetDuration(float seconds) = 0;
  virtual float GetDuration() const = 0;
  virtual void SetUseGameTime(bool on) = 0;
  virtual bool GetUseGameTime() const = 0;
};

/// A spawn request; a new one is all zero (no name, no delay, real time).
class EffectParams final : public IEffectParams {
 public:
  static EffectParams Create(std::string name, engine::Vector3 position, engine::Quaternion rotation, float duration);

  void SetName(std::string name) override { name_ = std::move(name); }
  const std::string& GetName() const override { return name_; }
  void SetAsset(engine::Ref<engine::GameObject> asset) override { asset_ = asset; }
  engine::Ref<engine::GameObject> GetAsset() const override { return asset_; }
  void SetPosition(engine::Vector3 p) override { position_ = p; }
  engine::Vector3 GetPosition() const override { return position_; }
  void SetRotation(engine::Quaternion q) override { rotation_ = q; }
  engine::Quaternion GetRotation() const override { return rotation_; }
  void SetDelay(float seconds) override { delay_ = seconds; }
  float GetDelay() const override { return delay_; }
  void SetDuration(float seconds) override { duration_ = seconds; }
  float GetDuration() const override { return duration_; }
  void SetUseGameTime(bool on) override { useGameTime_ = on; }
  bool GetUseGameTime() const override { return useGameTime_; }

 private:
  std::string name_;
  engine::Vector3 position_{};
  engine::Quaternion rotation_{0, 0, 0, 0};
  float delay_ = 0;
  float duration_ = 0;
  bool useGameTime_ = false;
  engine::Ref<engine::GameObject> asset_;
};

class IEffect {
 public:
  virtual ~IEffect() = default;
  virtual const std::string& GetKey() const = 0;
  /// Hands a new effect its instantiated prefab (before OnCreated).
  virtual void SetGameObject(engine::Ref<engine::GameObject> go) = 0;
  virtual void OnCreated() = 0;
  virtual void Setup(const IEffectParams& params) = 0;
  virtual void Tick(float dt) = 0;
  virtual void OnRecycled() = 0;
  /// The pool is cleared: the effect leaves the manager and destroys its object.
  virtual void Destroy() = 0;
};

class EffectObject;

/// An optional behaviour of one effect, ticked with it once it runs.
class IEffectPart {
 public:
  virtual ~IEffectPart() = default;
  virtual void Attach(EffectObject* effect) = 0;
  virtual void Tick(float dt) = 0;
};

class EffectObject : public IEffect, public std::enable_shared_from_this<EffectObject> {
 public:
  static constexpr float kStopped = std::numeric_limits<float>::lowest();

  const std::string& GetKey() const override { return key_; }
  void SetGameObject(engine::Ref<engine::GameObject> go) override { gameObject_ = go; }
  void OnCreated() override;
  void Setup(const IEffectParams& params) override;
  void Tick(float dt) override;
  void OnRecycled() override;
  void Destroy() override;

  /// Ends the effect at once (endless ones included).
  void Stop();
  void AddPart(IEffectPart* part);
  void RemovePart(IEffectPart* part);
  void ClearParts();
  /// The game object's name (empty without one).
  std::string GetName() const;

  bool IsActive() const { return active_; }
  void SetActive(bool on) { active_ = on; }
  bool GetUseGameTime() const { return useGameTime_; }
  void SetUseGameTime(bool on) { useGameTime_ = on; }
  engine::Ref<engine::GameObject> GetGameObject() const { return gameObject_; }
  float GetStamp() const { return stamp_; }
  /// Records the engine's game time.
  void Stamp();
  float GetStartTime() const { return startTime_; }
  void SetStartTime(float t) { startTime_ = t; }
  float GetDelay() const { return delay_; }
  void SetDelay(float d) { delay_ = d; }
  float GetDuration() const { return duration_; }
  void SetDuration(float d) { duration_ = d; }
  bool GetReturnToPool() const { return returnToPool_; }
  void SetReturnToPool(bool on) { returnToPool_ = on; }
  bool GetLoop() const { return loop_; }
  void SetLoop(bool on) { loop_ = on; }
  bool IsStarted() const { return started_; }
  float GetElapsed() const { return elapsed_; }

 protected:
  /// Every time the start check passes; the base shows the object.
  virtual void OnStarted();
  /// On finishing when the effect does not return to the pool; the base hides the object.
  virtual void OnFinished();

 private:
  void Finish();
  void ResetState();
  float Clock() const;

  bool active_ = false;
  bool useGameTime_ = true;
  std::string key_;
  engine::Ref<engine::GameObject> gameObject_;
  float stamp_ = 0;
  float startTime_ = 0;
  float delay_ = 0;
  float duration_ = 0;
  bool returnToPool_ = false;
  bool loop_ = false;
  std::vector<IEffectPart*> parts_;
  bool partsChanged_ = false;
  std::vector<IEffectPart*> partsWorking_;
  engine::Ref<engine::Transform> transform_;
  float elapsed_ = 0;
  bool started_ = false;
};

/// Idle effects by key (prefab name).
class EffectPool {
 public:
  EffectPool() = delete;
  static std::shared_ptr<IEffect> Get(const std::string& key);
  static void Release(std::shared_ptr<IEffect> effect);
  /// Destroys every idle effect and forgets the keys.
  static void Clear();
  static int IdleCount(const std::string& key);
};

/// Ticks the registered effects each frame. Battle-scoped: one component of
/// the battle scene, reached through GetInstance.
class EffectManager final : public BattleSingleton<EffectManager> {
 public:
  /// Null is logged; registering an effect twice raises.
  void Register(std::shared_ptr<IEffect> effect);
  /// Null raises; false when it was not registered.
  bool Unregister(const IEffect* effect);
  void Update() override;
  /// Sends every running effect to the pool (the session's release).
  void ClearAll();
  int Count() const { return static_cast<int>(registered_.size()); }

 private:
  void Refresh();
  bool dirty_ = false;
  std::vector<std::shared_ptr<IEffect>> registered_;
  std::vector<std::shared_ptr<IEffect>> working_;
};

/// Makes effects: an idle one of the name and type from the pool, else a new
/// one over an instance of the prefab (the request's asset, or the one loaded
/// from "effects/" + name). Without an effect manager (outside a battle, or a
/// delayed call after teardown) the request is logged and gives nothing.
class EffectFactory final : public Singleton<EffectFactory> {
 public:
  static constexpr const char* kPrefabPrefix = "effects/";

  template <class T>
  std::shared_ptr<T> Spawn(const IEffectParams& params) {
    EffectManager* manager = RequireManager(params.GetName());
    if (!manager) return nullptr;
    std::shared_ptr<T> effect = Create<T>(params);
    if (effect) manager->Register(effect);
    return effect;
  }

  template <class T>
  std::shared_ptr<T> Create(const IEffectParams& params) {
    std::shared_ptr<IEffect> pooled = EffectPool::Get(params.GetName());
    std::shared_ptr<T> effect = std::dynamic_pointer_cast<T>(pooled);
    if (pooled && !effect) EffectPool::Release(std::move(pooled));  // another type: it stays idle
    if (!effect) {
      engine::Ref<engine::GameObject> instance = Instantiate(params);
      if (!instance) return nullptr;
      effect = std::make_shared<T>();
      effect->SetGameObject(instance);
      effect->OnCreated();
    }
    effect->Setup(params);
    return effect;
  }

 private:
  friend class Singleton<EffectFactory>;
  EffectFactory() = default;
  static EffectManager* RequireManager(const std::string& name);
  static engine::Ref<engine::GameObject> Instantiate(const IEffectParams& params);
};

}  // namespace kestrel::battle
