#pragma once
// Item presentation that turns character state into renderer state without
// an animator: an action's progress into chosen material slots, the view
// variant into a part's forced level of detail and tint, and the aim weight
// and one buff tag into a part's fade. Renderer state changes only through
// pooled property blocks; shared materials are never touched. Main thread
// only.

#include <optional>
#include <string>
#include <vector>

#include "character/core/WeaponPart.h"
#include "engine/Behaviour.h"
#include "engine/LODGroup.h"
#include "engine/Matrix4x4.h"
#include "engine/Renderer.h"
#include "engine/ScriptableObject.h"
#include "presentation/items/EquipmentView.h"

namespace kestrel::character {
class Character;
}
namespace kestrel::platform {
class SpringBoneChain;
}

namespace kestrel::presentation {

/// A renderer and one of its material indices.
struct MaterialSlot {
  engine::Ref<engine::Renderer> renderer;
  int materialIndex = 0;
};

/// The shader property ids the part drivers write, hashed once.
struct MaterialPropertyIds {
  static constexpr const char* kAimFadeName = "_AimFade";
  static int AimFade();
};

/// The tool configuration of items whose action 23 shows its progress: how long the action takes.
class ProgressToolAsset final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "ProgressToolAsset";
  float Duration = 1;
  template <class A>
  void Fields(A& a) {
    a("Duration", Duration);
  }
  /// Registers the asset type for asset files (idempotent).
  static void Register();
};

/// Writes the displayed item's action progress into its material slots every frame.
class ActionProgressMaterialView : public EquipmentView {
 public:
  static constexpr const char* kActionProgressName = "_ActionProgress";
  static int ActionProgress();

  /// Designer values.
  std::vector<MaterialSlot> Slots;

  /// 1 for action 4, the share of action 23's configured duration (past 1 once over), else 0.
  float ComputeProgress();
  void UpdateProgress();
  void ApplyProgress(float value);

 protected:
  void Update() override { UpdateProgress(); }

 private:
  bool reportedAsset_ = false;
};

/// On an item part's model: forces the part's level of detail by its character's view variant
/// and tints its renderers in the other variant. The part's model for its item's view.
class ViewModeLodSwitch : public engine::Behaviour, public character::IPartView {
 public:
  static constexpr int kFirstViewLod = 2;

  /// Designer values: the renderers (the part's, tinted), the level-of-detail group (may be empty).
  std::vector<engine::Ref<engine::Renderer>> Renderers;
  engine::Ref<engine::LODGroup> LodGroup;

  ViewModeLodSwitch() = default;
  /// A copy (a part model's instance) takes the designer values, not the original's part.
  ViewModeLodSwitch(const ViewModeLodSwitch& other)
      : engine::Behaviour(other), character::IPartView(other), Renderers(other.Renderers), LodGroup(other.LodGroup) {}

  character::WeaponPart* GetPart() const { return part_; }
  void SetPart(character::WeaponPart* part) { part_ = part; }
  void ClearPart() { part_ = nullptr; }
  void OnAttached(character::WeaponPart& part) override { SetPart(&part); }
  void OnDetached() override { ClearPart(); }
  std::vector<engine::Ref<engine::Renderer>> GetRenderers() const override { return Renderers; }
  engine::Ref<engine::GameObject> GetParentObject() const;

  /// The forced level for the bound part's character's view variant; nothing without one.
  void ApplyLod();
  /// ApplyLod, tinting the renderers first in the other view variant.
  virtual void ApplyViewMode();
  /// Level 2 in the first view variant, the quality's maximum level otherwise; nothing without an
  /// enabled group on an active object.
  void ForceLod(bool firstVariant);

 protected:
  /// The bound part's item's character, or null.
  character::Character* GetCharacter() const;
  void OnDestroy() override;

 private:
  void ApplyTint();
  character::WeaponPart* part_ = nullptr;
};

/// On an item part's model: fades index 1 of its two-material renderers by the character's aim
/// weight, switches one shader's fade by buff tag 3 outside the first view, and names the muzzle.
class AimMaterialDriver : public engine::Behaviour, public character::IPartView {
 public:
  static constexpr const char* kMuzzleName = "Muzzle";
  static constexpr const char* kSwitchShaderName = "Item/AimSwitch";
  static constexpr int kBuffTag = 3;
  static constexpr int kTagSwitchOff = -1;

  /// Designer values: the tag switch's renderers, its mode (-1 turns it off), the fade's ends.
  std::vector<engine::Ref<engine::Renderer>> Renderers;
  int Mode = 2;
  float FadeFrom = 1.0f;
  float FadeTo = 0.0f;

  AimMaterialDriver() = default;
  /// A copy (a part model's instance) takes the designer values, not the original's part or listening.
  AimMaterialDriver(const AimMaterialDriver& other)
      : engine::Behaviour(other),
        character::IPartView(other),
        Renderers(other.Renderers),
        Mode(other.Mode),
        FadeFrom(other.FadeFrom),
        FadeTo(other.FadeTo) {}
  ~AimMaterialDriver() override;

  void OnAttached(character::WeaponPart& part) override { Bind(&part); }
  void OnDetached() override { Unbind(); }
  std::vector<engine::Ref<engine::Renderer>> GetRenderers() const override { return Renderers; }

  /// Follows the part's character's weight (applied at once) and, unless the switch is off, its tag.
  void Bind(character::WeaponPart* part);
  void Unbind();
  character::WeaponPart* GetPart() const { return part_; }
  /// Finds the muzzle and the renderers with a second material (index 1 is the one driven).
  void Init();
  void OnWeightChanged(float weight) { ApplyWeight(weight); }
  void ApplyWeight(float weight);
  void UpdateTagState();
  void ApplyTagState(bool state);
  /// Tells the character's view when the part's item is the displayed one.
  void NotifyView();
  /// The muzzle's local-to-world matrix; the identity without a muzzle.
  engine::Matrix4x4 GetMuzzleMatrix() const;
  engine::Ref<engine::Transform> GetMuzzle() const { return muzzle_; }
  const std::optional<std::vector<MaterialSlot>>& GetSlots() const { return slots_; }
  bool GetLastTagState() const { return lastTag_; }

 protected:
  void Start() override { Init(); }
  void Update() override { UpdateTagState(); }
  void OnDestroy() override;

 private:
  character::Character* GetCharacter() const;
  void StopListening();

  character::WeaponPart* part_ = nullptr;
  character::Character* listened_ = nullptr;
  engine::Ref<engine::Transform> muzzle_;
  std::optional<std::vector<MaterialSlot>> slots_;
  bool lastTag_ = false;
};

/// The level-of-detail switch of part models with a spring bone chain: the chain switches itself
/// off by distance, and outside the first view mode each view-mode change refreshes it.
class SpringBoneLodSwitch final : public ViewModeLodSwitch {
 public:
  engine::Ref<platform::SpringBoneChain> SpringBones;

  void OnAttached(character::WeaponPart& part) override { Setup(part); }
  void Setup(character::WeaponPart& part);
  void ApplyViewMode() override;
};

}  // namespace kestrel::presentation
