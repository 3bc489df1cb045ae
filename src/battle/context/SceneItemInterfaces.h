#pragma once
// What the server's notices about items lying in the battle world and objects
// held by key ask of them: the take sounds and view of a scene item, placed
// items, operable devices, keyed objects and the link they make. An object
// implements only what it has; a notice for one it lacks does nothing.
// Main thread only.

#include <array>
#include <cstdint>
#include <optional>

namespace kestrel::battle {

class IItemObject;

/// A scene item's view: seven values, each possibly absent.
class ISceneItemView {
 public:
  virtual ~ISceneItemView() = default;
  virtual void ApplyValues(const std::array<std::optional<float>, 7>& values) = 0;
};

/// What a scene item plays when it is taken, and its view.
class ISceneItemFeedback {
 public:
  virtual ~ISceneItemFeedback() = default;
  /// The extra feedback of the local player's own take.
  virtual void PlayLocalTakeSound() {}
  virtual void PlayTakeSound() {}
  virtual ISceneItemView* GetView() { return nullptr; }
};

/// An item a player placed in the world; it triggers when the server says so.
class IPlacedItem {
 public:
  virtual ~IPlacedItem() = default;
  virtual void Trigger() = 0;
};

/// What a keyed object links to when the server accepts the link.
class ILinkTarget {
 public:
  virtual ~ILinkTarget() = default;
  virtual void Link(IItemObject* object) = 0;
};

class IKeyedObjectLink {
 public:
  virtual ~IKeyedObjectLink() = default;
  virtual ILinkTarget* GetLinkTarget() = 0;
};

/// An object told that the server accepted what its owner asked.
class IItemResultNotice {
 public:
  virtual ~IItemResultNotice() = default;
  virtual void OnAccepted() = 0;
};

}  // namespace kestrel::battle
