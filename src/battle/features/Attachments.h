#pragma once
// Small battle classes of the scene objects: a motion body that holds one
// attached object (telling it when it is attached and detached), the engine
// component that knows its holder, and (the battle's) link a thrown object
// keeps to its owner. Main thread only.

#include <cstdint>

#include "battle/context/SceneObjectControl.h"
#include "character/core/MotionBody.h"
#include "engine/Component.h"

namespace kestrel::settings {

class AttachmentHolder;

/// What an attachment holder holds.
class IAttachable {
 public:
  virtual ~IAttachable() = default;
  virtual void OnAttached(AttachmentHolder& holder) = 0;
  virtual void OnDetached() = 0;
};

class AttachmentHolder : public character::MotionBody {
 public:
  /// A different object: the current one hears it is detached, the new one (if any) that it is attached.
  void SetAttached(IAttachable* object);
  IAttachable* GetAttached() const { return attached_; }

 private:
  IAttachable* attached_ = nullptr;
};

/// An engine component that knows the holder it hangs on.
class AttachmentComponent : public engine::Component {
 public:
  static constexpr const char* kTypeName = "AttachmentComponent";
  AttachmentHolder* GetHolder() const { return holder_; }
  void SetHolder(AttachmentHolder* holder) { holder_ = holder; }
  void ClearHolder() { holder_ = nullptr; }
  /// The holder lets go of whatever it holds.
  void Detach() {
    if (holder_) holder_->SetAttached(nullptr);
  }

 private:
  AttachmentHolder* holder_ = nullptr;
};

using battle::ThrownObjectLink;

}  // namespace kestrel::settings
