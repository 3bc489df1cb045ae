#pragma once
// Behaviours: components with an enabled switch, per-frame hooks and coroutines.
//
// Order within a frame (see Player.h): fixed steps (FixedUpdate), Start for
// behaviours that have not started, Update, coroutines, LateUpdate, end of
// frame. Start runs once, before the first Update or FixedUpdate the behaviour
// receives, and only while enabled. Coroutines stop when the behaviour's game
// object is deactivated or the behaviour is destroyed; disabling the behaviour
// alone leaves them running, as the engine does.

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"

namespace kestrel::engine {

class Collider;
struct Collision;
struct ControllerColliderHit;
namespace detail {
class PhysicsWorld;
}

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsEnabledSelf() const override { return enabled_; }
  /// Enabled, and its game object active in the hierarchy.
  bool isActiveAndEnabled() const;

  /// Runs the routine up to its first yield now and then frame by frame.
  /// Null (with an error logged) when the game object is inactive.
  CoroutinePtr StartCoroutine(EnumeratorPtr routine);
  CoroutinePtr StartCoroutine(Routine&& routine) { return StartCoroutine(std::move(routine).Share()); }
  void StopCoroutine(const CoroutinePtr& coroutine);
  void StopAllCoroutines();

  /// Calls `fn` once after `time` seconds (scaled time; the next frame at the
  /// earliest). Invokes run as the behaviour's coroutines, so they end with them.
  void Invoke(std::function<void()> fn, float time);
  /// Calls `fn` after `time` seconds and then every `repeatRate` seconds until
  /// cancelled. Each call adds one more repetition. A rate not above 0.00001
  /// raises std::invalid_argument and starts nothing.
  void InvokeRepeating(std::function<void()> fn, float time, float repeatRate);
  /// Cancels every pending invoke of this behaviour.
  void CancelInvoke();
  bool IsInvoking() const;

 protected:
  Behaviour() = default;
  Behaviour(const Behaviour& other);

  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  /// On the objects of enabled cameras, after every LateUpdate, before the camera renders.
  virtual void OnPreRender() {}
  virtual void FixedUpdate() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationFocus(bool focused) { (void)focused; }
  virtual void OnApplicationQuit() {}

  // Physics messages (engine/physics/Physics.h). Trigger and collision
  // messages come after each physics step, to the behaviours of the objects of
  // both colliders and of their bodies' objects, enabled or not (so a message
  // can switch a behaviour on). The controller hit comes during Move.
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  virtual void OnTriggerStay(Collider& other) { (void)other; }
  virtual void OnTriggerExit(Collider& other) { (void)other; }
  virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
  virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
  virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
  virtual void OnControllerColliderHit(const ControllerColliderHit& hit) { (void)hit; }
  /// The IK pass of the animator on this object, once per layer with the pass on.
  virtual void OnAnimatorIK(int layerIndex) { (void)layerIndex; }

 private:
  friend class Player;
  friend class Animator;
  friend class GameObject;
  friend class Component;
  friend class detail::PhysicsWorld;

  bool enabled_ = true;
  bool started_ = false;
  int updateIndex_ = -1;  // slot in the player's behaviour list
  std::vector<CoroutinePtr> invokes_;
};

}  // namespace kestrel::engine
