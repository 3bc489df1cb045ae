#pragma once
// The canvas update: elements registered for a layout rebuild are asked to
// rebuild in phases (prelayout, then the queued layouts of the rebuilder,
// then layout and postlayout), and told when the layout is complete. Each
// registration serves one update; an element registers again when it needs
// another. The player runs the update once a frame, after LateUpdate and
// before the cameras render; code that needs the layout at once forces it
// (`Canvas::ForceUpdateCanvases`). Main thread only.

#include <vector>

#include "engine/Object.h"

namespace kestrel::engine {

class Transform;

enum class CanvasUpdate { Prelayout = 0, Layout = 1, PostLayout = 2, PreRender = 3, LatePreRender = 4 };

class ICanvasElement {
 public:
  virtual ~ICanvasElement() = default;
  virtual void Rebuild(CanvasUpdate phase) = 0;
  virtual void LayoutComplete() {}
  virtual void GraphicUpdateComplete() {}
  /// True once the element's object is gone (it is then skipped).
  virtual bool IsDestroyed() const = 0;
};

class CanvasUpdateRegistry {
 public:
  /// False when the element was already registered (or is null).
  static bool RegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
  static void UnRegisterCanvasElementForRebuild(ICanvasElement* element);
  static bool IsRegistered(const ICanvasElement* element);
  /// True while the layout phases run.
  static bool IsRebuildingLayout();
  /// Runs the phases for the registered elements. A call made while an
  /// update runs does nothing.
  static void PerformUpdate();
  /// Forgets every registration (tests).
  static void Reset();
};

}  // namespace kestrel::engine
