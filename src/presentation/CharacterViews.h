#pragma once
// The two view variants of a character in least form: components that keep
// what the character tells them (counts of each notification, the last
// values; the order of calls only while recording) and answer from the
// character's pose, so the battle runs headless.
// The character reaches them only through ICharacterView.

#include <map>
#include <string>
#include <string_view>

#include "character/core/ICharacterView.h"
#include "engine/Behaviour.h"

namespace kestrel::presentation {

class CharacterViewBase : public engine::Behaviour, public character::ICharacterView {
 public:
  /// How often each notification arrived, by operation name.
  int Count(const std::string& op) const {
    auto it = counts_.find(op);
    return it == counts_.end() ? 0 : it->second;
  }
  /// The notifications in arrival order, kept only while recording (tests).
  const std::vector<std::string>& Calls() const { return calls_; }
  bool recording = false;
  void ClearCalls() {
    calls_.clear();
    counts_.clear();
  }
  bool firstMode = true;
  character::IdPair lastPreviousPair, lastPair;
  int32_t lastPreviousMotionState = 0;

  engine::Ref<engine::Transform> GetItemRoot() override { return transform(); }
  engine::Ref<engine::GameObject> GetModelObject() override { return gameObject(); }
  engine::Vector3 GetMarkerPoint() override;
  engine::Vector3 GetEyePosition() override;
  engine::Quaternion GetEyeRotation() override;
  engine::Ref<engine::GameObject> GetAttachment() override {
    Note("GetAttachment");
    return attachment_;
  }
  void SetAttachment(engine::Ref<engine::GameObject> a) override {
    Note("SetAttachment");
    attachment_ = a;
  }
  engine::Ref<engine::Transform> GetItemRootB() override { return transform(); }
  bool IsFirstMode() override { return firstMode; }
  character::BoneRef GetMainBone() override { return transform(); }
  character::Character* GetCharacter() override { return character_; }
  std::vector<character::BoneRef> GetBones() override { return {transform()}; }
  std::any GetInfoObject() override { return {}; }
  bool GetItemRenderFlag() override { return false; }
  engine::Quaternion GetHoldRotation() override { return engine::Quaternion::identity(); }
  void Attach(character::Character* c) override {
    Note("Attach");
    character_ = c;
  }
  void Detach() override {
    Note("Detach");
    character_ = nullptr;
  }
  void Tick() override { Note("Tick"); }
  void OnPoseSynced() override { Note("OnPoseSynced"); }
  void OnMotionStateChanged(int32_t previous) override {
    Note("OnMotionStateChanged");
    lastPreviousMotionState = previous;
  }
  void OnActionChanged() override { Note("OnActionChanged"); }
  void OnPositionSet() override { Note("OnPositionSet"); }
  void OnRotationSet() override { Note("OnRotationSet"); }
  void OnViewPointChanged() override { Note("OnViewPointChanged"); }
  void OnAimChanged() override { Note("OnAimChanged"); }
  void OnFlagCChanged() override { Note("OnFlagCChanged"); }
  void OnPlanarVectorChanged() override { Note("OnPlanarVectorChanged"); }
  engine::Vector3 GetFocusPoint() override;
  void PlayHit(int32_t, const std::any&, const std::any&, const std::any&) override { Note("PlayHit"); }
  void OnDownStarted() override { Note("OnDownStarted"); }
  void OnDownStartedSecond() override { Note("OnDownStartedSecond"); }
  void OnRevived() override { Note("OnRevived"); }
  void OnSelectedItemChanged() override { Note("OnSelectedItemChanged"); }
  engine::Ref<engine::Component> GetPresentationComponent(const std::type_info&) override { return {}; }
  void OnFlagAChanged() override { Note("OnFlagAChanged"); }
  void OnFlagBChanged() override { Note("OnFlagBChanged"); }
  int32_t GetHitPart(engine::Ref<engine::Component>) override { return 0; }
  void OnFadeChanged() override { Note("OnFadeChanged"); }
  void PlayEffect(const std::any&, const std::any&) override { Note("PlayEffect"); }
  void OnDisplayPairChanged(character::IdPair previous, character::IdPair current) override {
    Note("OnDisplayPairChanged");
    lastPreviousPair = previous;
    lastPair = current;
  }
  bool IsHitPoint(engine::Vector3) override { return false; }
  void OnActiveItemChanged() override { Note("OnActiveItemChanged"); }
  void OnItemStateChanged() override { Note("OnItemStateChanged"); }
  void OnItemBound(character::Equipment*) override { Note("OnItemBound"); }
  void OnRemoteState() override { Note("OnRemoteState"); }
  void AddViewChanged(const Handler<>& h) override { viewChanged_ = viewChanged_ + h; }
  void RemoveViewChanged(const Handler<>& h) override { viewChanged_ = viewChanged_ - h; }
  void OnObjectA(const std::any&) override { Note("OnObjectA"); }
  void OnObjectB(const std::any&) override { Note("OnObjectB"); }
  void PlayPair(int32_t, int32_t) override { Note("PlayPair"); }
  void Refresh() override {
    Note("Refresh");
    viewChanged_();
  }
  void OnUnbound() override { Note("OnUnbound"); }
  void OnSelectedItemSignal() override { Note("OnSelectedItemSignal"); }
  void OnShot(int32_t, bool) override { Note("OnShot"); }
  void OnLeanChanged() override { Note("OnLeanChanged"); }
  engine::Vector3 GetAuxPoint() override;

 protected:
  // Counts by operation name (literals, so only a first call of an operation allocates).
  void Note(const char* op) {
    if (recording) calls_.emplace_back(op);
    ++counts_[op];
  }

 private:
  character::Character* character_ = nullptr;
  engine::Ref<engine::GameObject> attachment_;
  Handler<> viewChanged_;
  std::vector<std::string> calls_;
  std::map<std::string_view, int> counts_;
};

/// The first-person variant (made inactive; its object stays hidden while the second is bound).
class FirstCharacterView final : public CharacterViewBase {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return nullptr; }
};

class SecondCharacterView final : public CharacterViewBase {
 public:
  SecondCharacterView() { firstMode = false; }
  std::unique_ptr<engine::Component> Clone() const override { return nullptr; }
};

/// Installs the character's view maker: each variant on an object of its own,
/// named after the player and the character row's asset name.
void InstallCharacterViews();

}  // namespace kestrel::presentation
