#pragma once
// A level object the battle breaks and restores: breaking spawns the debris
// of its type tag, plays its break sound and up to two configured effects,
// and hides it. Its effects are loaded when it starts. Battle messages name
// it by a packed id of kind 6 whose owner is its scene id. Main thread only.

#include <memory>

#include "battle/context/BattleObjects.h"
#include "battle/context/SceneObjectControl.h"
#include "ecs/PackedIdSource.h"
#include "engine/Vector.h"
#include "render/props/SceneProp.h"

namespace kestrel::world {

struct BreakEffectSet {
  engine::Vector3 effectOffset;
  /// Degrees.
  engine::Vector3 effectRotation;
  /// At the offset; 0 or less for none.
  int firstEffectId = -1;
  /// At the object's own position; 0 or less for none.
  int secondEffectId = 0;
  void Play(const engine::Ref<engine::GameObject>& target) const;
};

/// A hit on its kind-6 id breaks it; a replay's undo restores it. Its collider's object answers
/// that id to what touches it (a flying device's probe).
class BreakableSceneObject final : public render::ScenePropBase,
                                   public battle::IScenePropKey,
                                   public battle::IHitStateObject,
                                   public ecs::IPackedIdSource {
 public:
  ~BreakableSceneObject() override;
  static constexpr uint32_t kIdKind = 6;
  /// The break sound's event and its switch group, by position in the sound tables.
  static constexpr int kBreakSoundEvent = 612;
  static constexpr int kBreakSwitchGroup = 4;
  /// The battle audio's placed emitter the break sound uses.
  static constexpr int32_t kEmitterKey = 3;

  /// The switch state of the break sound; 0 breaks silently.
  int soundSwitch = 0;
  /// None: no effects.
  std::unique_ptr<BreakEffectSet> effects;

  void Setup();
  void Break();
  void PlayEffects();
  void Restore();
  std::optional<ecs::PackedId> GetPackedId() const override;
  /// Breaks it once: a hidden object takes no second break.
  void ApplyHitState() override;
  void RevertHitState() override { Restore(); }
  /// The set-up object of a scene id, hidden ones too (a broken object leaves the battle's
  /// scene props, and a replay must still find it to restore it); null for none.
  static BreakableSceneObject* Find(int32_t sceneId);
  /// Broken objects made to stand again since the program began (a replay taking back their break).
  static int RestoredCount();
  int32_t GetPropId() const override { return GetId(); }
  /// Loads the effect row's three prefabs (levels 3 and 2, then the default); nothing for none.
  static void PreloadEffect(int effectId);

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override { Setup(); }
  void OnDestroy() override { Forget(); }

 private:
  void Forget();
  engine::Ref<engine::GameObject> own_;
};

}  // namespace kestrel::world
