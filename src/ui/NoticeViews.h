#pragma once
// Least forms of two views whose screens are built elsewhere: the notice
// view's text table (which side of a notice reads which text) and the
// selection view's slot and element callbacks. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class NoticeView : public BaseView {
 public:
  static constexpr const char* kPrefabName = "NoticeView";
  /// Notice key -> (text id for side 1, text id for the other side).
  using TextTable = std::map<int, std::pair<int, int>>;

  NoticeView();

  const TextTable& NoticeTextTable() const { return table_; }
  /// The current language's text of the key's first id when `side` is 1, of
  /// its second id otherwise; "" for a key without a row.
  std::string GetNoticeText(int key, int side) const;

 private:
  TextTable table_;
};

/// What a selection slot shows; its id is what a pick reports.
class ISelectionData {
 public:
  virtual ~ISelectionData() = default;
  virtual int GetId() const = 0;
};

/// One slot of the selection view's grid.
class SelectionSlot {
 public:
  void SetData(std::shared_ptr<ISelectionData> data) { data_ = std::move(data); }
  const std::shared_ptr<ISelectionData>& GetData() const { return data_; }
  /// The data's id; -1, logged, for a slot without data.
  int GetDataId() const;
  void SetGameObject(engine::Ref<engine::GameObject> go) { gameObject_ = std::move(go); }
  const engine::Ref<engine::GameObject>& GetGameObject() const { return gameObject_; }

 private:
  std::shared_ptr<ISelectionData> data_;
  engine::Ref<engine::GameObject> gameObject_;
};

/// The selection view's own element callbacks: its confirm button runs the
/// confirm step; two buttons hide its detail panel by scale. Elements are
/// found by child name when the controls are bound; a missing one is skipped.
class SelectionView : public BaseView {
 public:
  static constexpr const char* kPrefabName = "SelectionView";
  static constexpr const char* kConfirmButton = "ConfirmButton";
  static constexpr const char* kDetailPanel = "DetailPanel";
  static constexpr const char* kDetailCloseButton = "DetailCloseButton";
  static constexpr const char* kDetailMaskButton = "DetailMask";

  SelectionView() { SetName(kPrefabName); }

  void OnBindControls() override;
  void OnAddListeners() override;
  /// The screen's confirm step; the least view counts it.
  virtual void Confirm() { ++confirms_; }
  int ConfirmCount() const { return confirms_; }
  const engine::Ref<engine::Transform>& DetailPanel() const { return detailPanel_; }

 private:
  engine::Ref<engine::Transform> confirm_, detailPanel_, detailClose_, detailMask_;
  int confirms_ = 0;
};

}  // namespace kestrel::ui
