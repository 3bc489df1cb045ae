#pragma once
// Scroll views the interface code and the scripts use by type: two that only
// name a type of their own, one that reports drags after its own handling,
// and one that does the base handling at the end of a drag.

#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::ui {

/// A scroll view of its own type for the scripts; scrolls as the base does.
class ScriptScrollView final : public engine::ScrollRect {
 public:
  void OnBeginDrag(engine::PointerEventData& e) override { ScrollRect::OnBeginDrag(e); }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ScriptScrollView(*this));
  }
};

/// A list's scroll view for the scripts; scrolls as the base does.
class ScriptScrollList final : public engine::ScrollRect {
 public:
  void OnDrag(engine::PointerEventData& e) override { ScrollRect::OnDrag(e); }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ScriptScrollList(*this));
  }
};

/// Raises `dragged` after each drag step and `dragEnded` after the drag ends,
/// once the content has moved, so listeners see the new position.
class DragReportingScrollView final : public engine::ScrollRect {
 public:
  engine::UiEvent<const engine::PointerEventData&> dragged;
  engine::UiEvent<const engine::PointerEventData&> dragEnded;

  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new DragReportingScrollView(*this));
  }
};

/// Ends drags as the base does; the rest of the base behaviour is unchanged.
class EndDragScrollView final : public engine::ScrollRect {
 public:
  void OnEndDrag(engine::PointerEventData& e) override { ScrollRect::OnEndDrag(e); }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new EndDragScrollView(*this));
  }
};

/// Registers the four types by name (for scene and prefab files).
void RegisterScrollViews();

}  // namespace kestrel::ui
