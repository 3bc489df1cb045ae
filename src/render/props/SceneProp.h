#pragma once
// The scene-prop family: level components known by an int scene id (their
// first field). A member with an id other than 0 is filed among the running
// battle's scene props while it is enabled, through the hooks the world layer
// installs (this library sits below the battle); a member that overrides the
// enable or disable callback calls the base's too. The set-up and teardown hooks are the family's
// first and last steps of a member's own set-up and teardown. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Behaviour.h"

namespace kestrel::render {

class ScenePropBase : public engine::Behaviour {
 public:
  using Hook = std::function<void(ScenePropBase&)>;

  int32_t id = 0;

  int32_t GetId() const { return id; }
  void SetId(int32_t value) { id = value; }

  void RunSetupHook() { OnPropSetup(); }
  /// The last step of a member's teardown, after it released what it owns.
  void RunTeardownHook() { OnPropTeardown(); }
  /// Nothing for id 0 or before the hooks are installed.
  void Register();
  void Unregister();

  static void SetRegistrationHooks(Hook add, Hook remove);

 protected:
  void OnEnable() override { Register(); }
  void OnDisable() override { Unregister(); }
  virtual void OnPropSetup() {}
  virtual void OnPropTeardown() {}
};

/// A level marker known by an int id set in the level (zones and similar markers).
class ScenePropLink : public engine::Behaviour {
 public:
  int32_t id = 0;
  int32_t GetId() const { return id; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ScenePropLink>(*this); }
};

}  // namespace kestrel::render
