#pragma once
// The battle's prompt views in their least form: each keeps the record it was
// last shown with. The main game opens them when the battle context raises its
// prompt events. Main thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

/// A prompt about another player. `contextFlag` answers the battle
/// context's state flag, false once the context is gone.
struct PlayerPromptData {
  std::string displayName;
  int kind = 1;
  int32_t playerId = 0;
  std::any data;
  std::function<bool()> contextFlag;
};

struct TimedPromptData {
  std::string displayName;
  float seconds = 0;
  std::any data;
  engine::Ref<engine::GameObject> root;
  std::function<bool()> contextFlag;
};

struct DeathNoticeData {
  static constexpr float kSeconds = 10;
  std::string displayName;
  float seconds = kSeconds;
  int32_t value = 0;
};

/// One object the killer-camera view highlights: the entry and its two values.
struct KillerHighlight {
  const void* entry = nullptr;
  int32_t a = 0;
  int32_t b = 0;
};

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

class DeathNoticeView final : public RecordView<DeathNoticeData> {
 public:
  static constexpr const char* kPrefabName = "DeathNoticeView";
  DeathNoticeView() { SetName(kPrefabName); }
};

/// The killer camera's view: opened with the killer's highlights while the camera is the focus,
/// closed when the camera ends.
class KillerCameraView final : public RecordView<std::vector<KillerHighlight>> {
 public:
  static constexpr const char* kPrefabName = "KillerCameraView";
  KillerCameraView() { SetName(kPrefabName); }
};

}  // namespace kestrel::ui
