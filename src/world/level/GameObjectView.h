#pragma once
// The view a level slot falls back to when its prefab brings no view component:
// the instance itself, shown and hidden through its active flag and posed
// through its local transform. The slot's view interface supplies the rest of
// the operations, which do nothing here.

#include <utility>

#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::world {

template <class View>
class GameObjectView final : public View {
 public:
  explicit GameObjectView(engine::Ref<engine::GameObject> object) : object_(std::move(object)) {}

  void Hide() override {
    if (object_) object_->SetActive(false);
  }
  void Show() override {
    if (object_) object_->SetActive(true);
  }
  void SetLocalPose(engine::Vector3 position, engine::Quaternion rotation) override {
    if (!object_) return;
    object_->transform()->SetLocalRotation(rotation);
    object_->transform()->SetLocalPosition(position);
  }
  const engine::Ref<engine::GameObject>& GetObject() const { return object_; }

 private:
  engine::Ref<engine::GameObject> object_;
};

}  // namespace kestrel::world
