#pragma once
// The data behind one operation slot of an interface panel: the timed
// operation's table row, its availability value and its icon, loaded through
// the slot's own resource holder. Giving it the id it already has does
// nothing; a new id looks the row up again and loads the new icon.
//
// Release gives every loaded asset back and drops the listeners; a later id
// change loads through a fresh holder. Main thread only.

#include <memory>
#include <string>

#include "config/tables/tables_fwd.gen.h"
#include "engine/Object.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::app {

class ResourceHolder;

class OperationSlotModel {
 public:
  /// Icons are loaded from this folder plus the row's asset path.
  static constexpr const char* kIconFolder = "ui/operations/";
  static constexpr const char* kIconType = "Sprite";

  explicit OperationSlotModel(int operationId);
  ~OperationSlotModel();
  OperationSlotModel(const OperationSlotModel&) = delete;
  OperationSlotModel& operator=(const OperationSlotModel&) = delete;

  /// Nothing when `operationId` is the current id. A missing row is logged and
  /// leaves the row null, the value and the asset as they were.
  void SetId(int operationId);
  void Release();

  void Notify() { notified.Invoke(); }
  void SetStateThree() {
    value_ = 3;
    stateThree.Invoke();
  }
  void SetStateTwo() {
    value_ = 2;
    stateTwo.Invoke();
  }

  int id() const { return id_; }
  const config::TimedOperationRow* row() const { return row_; }
  int value() const { return value_; }
  void SetValue(int value) { value_ = value; }
  bool HasValue() const { return value_ != 0; }
  engine::Ref<engine::Object> asset() const { return asset_; }
  void SetAsset(engine::Ref<engine::Object> asset) { asset_ = asset; }
  /// A second number the owning panel may keep here (0 until set).
  int secondValue() const { return secondValue_; }
  void SetSecondValue(int value) { secondValue_ = value; }
  /// Whether a holder is live (false after Release until the next load).
  bool HasHolder() const { return holder_ != nullptr; }

  engine::UiEvent<> notified;
  engine::UiEvent<> stateThree;
  engine::UiEvent<> stateTwo;

 private:
  std::unique_ptr<ResourceHolder> holder_;
  int id_ = -1;
  const config::TimedOperationRow* row_ = nullptr;
  int value_ = 0;
  int secondValue_ = 0;
  engine::Ref<engine::Object> asset_;
};

}  // namespace kestrel::app
