#pragma once
// The base of the objects that show, hide, place and animate one item's
// view through recorded commands, so the death replay replays them. T is the
// view class, TObject the placed-object class kept while attached; the
// derived classes supply the steps ComponentRef calls at fixed places.
// Main thread only.

#include <any>
#include <cstdint>
#include <optional>

#include "character/core/ItemView.h"
#include "battle/commands/CommandCenter.h"
#include "battle/commands/CommandLayers.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/PlaceableItem.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"
#include "engine/Object.h"


namespace kestrel::character {

/// T is the view class, TObject the placed-object class kept while attached.
template <class T, class TObject>
class ComponentRef {
 public:
  struct Pose {
    engine::Vector3 Position;
    engine::Quaternion Rotation = engine::Quaternion::identity();
  };
  ComponentRef() = default;
  virtual ~ComponentRef() = default;

  T* GetValue() const { return value_; }
  void SetValue(T* value) { value_ = value; }
  const std::optional<Pose>& GetPose() const { return pose_; }
  void SetPose(std::optional<Pose> pose) { pose_ = pose; }
  int32_t GetCounter() const { return counter_; }
  void SetCounter(int32_t c) { counter_ = c; }
  bool GetFlag() const { return flag_; }
  void SetFlag(bool f) { flag_ = f; }
  TObject* GetAttached() const { return attached_; }

  /// Keeps the object while attached; an object of another class is logged and kept as none.
  TObject* Attach(IPlaceableObject* object);
  /// The view's character's agent when it is the local agent; none otherwise.
  LocalCharacterAgent* GetLocalAgent() const;
  /// The init step, the view prepared, its object hidden, then step 0.
  void Init(int32_t a);
  /// With a pose: the view's object turned, moved and shown; the step's object hidden; AfterShow.
  void ShowAtPose(float x);
  /// The view's object hidden, the view shown, the object hidden.
  void HideAndRestore(IPlaceableObject* object);
  /// The detach command submitted, the kept object handed to the view, the view hidden.
  void Detach();
  void SetAgentValue(float x);
  std::any GetAgentState() const;
  /// Step 1, the agent cleared, the view finished, its object hidden, AfterShow(0.1).
  void Finish();
  void FinishQuiet();
  /// When ready: the target the steps name takes the placement found from the item's point to the pose.
  void PlaceAtTarget(float x);

 protected:
  // The derived classes' steps.
  virtual void InitStep(int32_t a) { (void)a; }
  virtual void Step(int32_t s) { (void)s; }
  /// The object ShowAtPose hides after showing the view's object; none for nothing.
  virtual battle::IProperty<battle::prop::SetActive>* StepObject() { return nullptr; }
  virtual bool IsReadyStep() const { return false; }
  /// Places at the target; answers false (logged by the step) when the target cannot take it.
  virtual bool PlaceStep(float x) {
    (void)x;
    return false;
  }
  virtual void AfterShow(float x) { (void)x; }

 private:
  IItemViewAgent* Agent() const;
  T* value_ = nullptr;
  std::optional<Pose> pose_;
  TObject* attached_ = nullptr;
  int32_t counter_ = 0;
  bool flag_ = false;
};


/// The recorded detach of an item view. The view belongs to its item's model, not
/// to the command: it can be destroyed with its item while the command waits in
/// the timeline or is replayed, so an engine-object view is held by its handle
/// and a destroyed one is passed over.
class ItemViewDetachCommand final : public battle::CharacterCommand<ItemViewDetachCommand, IItemView> {
 public:
  ItemViewDetachCommand* Init(IItemView* view) {
    CharacterCommand::Init(view);
    auto* object = dynamic_cast<engine::Object*>(view);
    handle_ = object;
    heldByHandle_ = object != nullptr;
    return this;
  }
  /// The view while it lives; none once its engine object is destroyed.
  IItemView* GetLiveView() const {
    if (!target_) return nullptr;
    return heldByHandle_ && !handle_ ? nullptr : target_;
  }
  void Execute() override {
    if (IItemView* view = GetLiveView()) view->OnDetachCommand();
  }
  void PrepareReplay() override {}
  void Dispose() override {
    handle_ = nullptr;
    heldByHandle_ = false;
    CharacterCommand::Dispose();
  }

 private:
  engine::Ref<engine::Object> handle_;
  bool heldByHandle_ = false;
};

template <class T, class TObject>
TObject* ComponentRef<T, TObject>::Attach(IPlaceableObject* object) {
  attached_ = dynamic_cast<TObject*>(object);
  if (object && !attached_) Log::Error("ComponentRef: the attached object is of another class");
  return attached_;
}

template <class T, class TObject>
LocalCharacterAgent* ComponentRef<T, TObject>::GetLocalAgent() const {
  Equipment* item = value_ ? value_->GetViewItem() : nullptr;
  Character* c = item ? item->GetCharacter() : nullptr;
  return c ? dynamic_cast<LocalCharacterAgent*>(c->GetAgent()) : nullptr;
}

template <class T, class TObject>
IItemViewAgent* ComponentRef<T, TObject>::Agent() const {
  return dynamic_cast<IItemViewAgent*>(GetLocalAgent());
}

template <class T, class TObject>
void ComponentRef<T, TObject>::Init(int32_t a) {
  InitStep(a);
  if (value_) {
    value_->SetPrepared(true);
    if (IItemViewObject* o = value_->GetViewObject()) battle::CommandCenter::SetActive(o, false);
  }
  Step(0);
}

template <class T, class TObject>
void ComponentRef<T, TObject>::ShowAtPose(float x) {
  IItemViewObject* o = value_ ? value_->GetViewObject() : nullptr;
  if (pose_ && o) {
    battle::CommandCenter::SetRotation(o, pose_->Rotation);
    battle::CommandCenter::SetPosition(o, pose_->Position);
    battle::CommandCenter::SetActive(o, true);
  }
  if (auto* hidden = StepObject()) battle::CommandCenter::SetActive(hidden, false);
  AfterShow(x);
}

template <class T, class TObject>
void ComponentRef<T, TObject>::HideAndRestore(IPlaceableObject* object) {
  if (!value_) return;
  if (IItemViewObject* o = value_->GetViewObject()) battle::CommandCenter::SetActive(o, false);
  battle::CommandCenter::SetActive(value_, true);
  if (object) object->SetVisible(false);
}

template <class T, class TObject>
void ComponentRef<T, TObject>::Detach() {
  if (!value_) return;
  battle::CommandCenter::Submit(ItemViewDetachCommand::Get()->Init(value_));
  value_->TakeAttached(attached_);
  battle::CommandCenter::SetActive(value_, false);
  attached_ = nullptr;
}

template <class T, class TObject>
void ComponentRef<T, TObject>::SetAgentValue(float x) {
  if (IItemViewAgent* agent = Agent()) agent->SetItemViewValue(x);
}

template <class T, class TObject>
std::any ComponentRef<T, TObject>::GetAgentState() const {
  IItemViewAgent* agent = Agent();
  return agent ? agent->GetItemViewState() : std::any();
}

template <class T, class TObject>
void ComponentRef<T, TObject>::Finish() {
  FinishQuiet();
  if (value_) {
    value_->OnFinished();
    if (IItemViewObject* o = value_->GetViewObject()) battle::CommandCenter::SetActive(o, false);
  }
  AfterShow(0.1f);
}

template <class T, class TObject>
void ComponentRef<T, TObject>::FinishQuiet() {
  Step(1);
  if (IItemViewAgent* agent = Agent()) agent->ClearItemView();
}

template <class T, class TObject>
void ComponentRef<T, TObject>::PlaceAtTarget(float x) {
  if (!IsReadyStep()) return;
  PlaceStep(x);
}

}  // namespace kestrel::character
