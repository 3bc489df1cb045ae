#pragma once
// A character model holding up to two item models: the rig parents each item
// under one of the model's two hand anchors and passes pose and visibility on
// to the model's view. An item set before the view is kept and parented once
// a view is set. Main thread only.

#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::character {

class CharacterModelRig;

/// What the rig asks of the model, in the order of the view's operations.
class ICharacterModelView {
 public:
  virtual ~ICharacterModelView() = default;
  virtual void Attach(const CharacterModelRig& rig) = 0;
  virtual void Refresh() {}
  virtual void SetActive(bool active) = 0;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual void SetPosition(const engine::Vector3& position) = 0;
  virtual void SetRotation(const engine::Quaternion& rotation) = 0;
  virtual engine::Ref<engine::Transform> GetFirstAnchor() const = 0;
  virtual engine::Ref<engine::Transform> GetSecondAnchor() const = 0;
  virtual void PlaySpecialAction() = 0;
  virtual engine::Ref<engine::GameObject> GetGameObject() const = 0;
};

class CharacterModelRig {
 public:
  /// The head above the model's position (a height of the battle's model settings).
  static float& HeadHeight();

  void Init(ICharacterModelView* view, engine::Ref<engine::GameObject> a, int aOnSecond, engine::Ref<engine::GameObject> b,
            int bOnSecond);
  void SetView(ICharacterModelView* view);
  void SetItemA(engine::Ref<engine::GameObject> item, int onSecondAnchor);
  void SetItemB(engine::Ref<engine::GameObject> item, int onSecondAnchor);
  void SetActive(bool active);
  engine::Vector3 GetPosition() const;
  void SetPosition(const engine::Vector3& position);
  void SetRotation(const engine::Quaternion& rotation);
  engine::Vector3 GetHeadPosition() const;
  void PlayAction();
  engine::Ref<engine::GameObject> GetGameObject() const;

  /// The pose the view shows on attaching (set by the code that drives the rig).
  int GetPoseKind() const { return poseKind_; }
  void SetPoseKind(int kind) { poseKind_ = kind; }

  ICharacterModelView* view = nullptr;
  engine::Ref<engine::GameObject> itemA;
  int itemAOnSecondAnchor = 0;
  engine::Ref<engine::GameObject> itemB;
  int itemBOnSecondAnchor = 0;

 private:
  void AttachItem(const engine::Ref<engine::GameObject>& item, int onSecondAnchor) const;
  int poseKind_ = 0;
};

class CharacterModelView final : public engine::Behaviour, public ICharacterModelView {
 public:
  static constexpr const char* kFirstAnchorName = "HandAnchorA";
  static constexpr const char* kSecondAnchorName = "HandAnchorB";
  static int TriggerId();
  static int KindId();

  engine::Ref<engine::Transform> firstAnchor;
  engine::Ref<engine::Transform> secondAnchor;
  engine::Ref<engine::Animator> animator;

  void Attach(const CharacterModelRig& rig) override;
  void SetActive(bool active) override { gameObject()->SetActive(active); }
  engine::Vector3 GetPosition() const override { return transform()->position(); }
  void SetPosition(const engine::Vector3& position) override { transform()->SetPosition(position); }
  void SetRotation(const engine::Quaternion& rotation) override { transform()->SetRotation(rotation); }
  engine::Ref<engine::Transform> GetFirstAnchor() const override { return firstAnchor; }
  engine::Ref<engine::Transform> GetSecondAnchor() const override { return secondAnchor; }
  void PlaySpecialAction() override;
  engine::Ref<engine::GameObject> GetGameObject() const override { return gameObject(); }

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override;
};

}  // namespace kestrel::character
