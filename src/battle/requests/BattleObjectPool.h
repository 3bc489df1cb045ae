#pragma once
// The battle's pool of per-frame objects: what the message converters make
// from received data lives here and is updated once a frame with the frame
// time. A battle-scoped manager: absent outside a battle. Main thread only.

#include <cstddef>
#include <memory>
#include <vector>

#include "core/BattleSingleton.h"

namespace kestrel::battle {

/// An object the pool updates every frame.
class IFrameObject {
 public:
  virtual ~IFrameObject() = default;
  virtual void UpdateFrame(float deltaTime) = 0;
};

class BattleObjectPool final : public BattleSingleton<BattleObjectPool> {
 public:
  /// Once each: a repeated object is ignored (false), a null one refused with a log.
  bool Register(IFrameObject* object);
  /// Registers the object and keeps it until the pool goes.
  IFrameObject* Adopt(std::unique_ptr<IFrameObject> object);
  /// Stops updating the object (an adopted one stays alive until the pool goes).
  bool Unregister(IFrameObject* object);
  bool IsRegistered(const IFrameObject* object) const;
  size_t Count() const { return objects_.size(); }
  /// Every registered object in registration order; one unregistered meanwhile is skipped.
  void UpdateAll(float deltaTime);
  void Update() override;

 protected:
  void OnRelease() override;

 private:
  std::vector<IFrameObject*> objects_;
  std::vector<IFrameObject*> walk_;
  std::vector<std::unique_ptr<IFrameObject>> owned_;
};

}  // namespace kestrel::battle
