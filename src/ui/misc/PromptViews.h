#pragma once
// The battle's prompt views in their least form: each keeps the record it was
// last shown with. The main game opens them, through the view port, when the
// battle context raises its prompt events. Main thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/ports/Prompts.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

using battle::KillerHighlight;
using battle::PlayerPromptData;
using battle::TimedPromptData;

template <class Record>
class RecordView : public BaseView {
 public:
  void OnShow(const std::any& data) override {
    if (const auto* r = std::any_cast<Record>(&data)) record_ = *r;
  }
  const Record& GetRecord() const { return record_; }

 private:
  Record record_;
};

class PlayerPromptView final : public RecordView<PlayerPromptData> {
 public:
  static constexpr const char* kPrefabName = "PlayerPromptView";
  PlayerPromptView() { SetName(kPrefabName); }
};

class TimedPromptView final : public RecordView<TimedPromptData> {
 public:
  static constexpr const char* kPrefabName = "TimedPromptView";
  TimedPromptView() { SetName(kPrefabName); }
};

/// The killer camera's view: opened with the killer's highlights while the camera is the focus,
/// closed when the camera ends.
class KillerCameraView final : public RecordView<std::vector<KillerHighlight>> {
 public:
  static constexpr const char* kPrefabName = "KillerCameraView";
  KillerCameraView() { SetName(kPrefabName); }
};

}  // namespace kestrel::ui
