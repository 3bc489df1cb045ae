#pragma once
// The speaker and microphone buttons of voice chat: each shows an on-image
// or an off-image from the stored voice switches and redraws when they
// change; a click asks for the microphone permission (when the voice module
// is active) and posts the switch as an application event (type 4 speaker,
// 5 microphone). The widget listens to the voice settings until it is
// destroyed. VoicePanelView is a small view carrying one. Main thread only.

#include <memory>

#include "core/Callback.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class VoiceToggleActions {
 public:
  static constexpr int kSpeakerEvent = 4;
  static constexpr int kMicEvent = 5;
  static constexpr int kRefusedHint = 551;

  void OnSpeakerClicked();
  void OnMicClicked();
  void OnSpeakerPermission(bool granted);
  void OnMicPermission(bool granted);

 private:
  void Ask(std::shared_ptr<std::function<void(bool)>>& callback, void (VoiceToggleActions::*answer)(bool));

  std::shared_ptr<std::function<void(bool)>> speakerPermission_, micPermission_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~VoiceToggleActions() { *alive_ = false; }
};

class VoiceToggleWidget {
 public:
  static constexpr const char* kSpeakerPath = "Speaker";
  static constexpr const char* kMicPath = "Microphone";
  static constexpr const char* kOnPath = "On";
  static constexpr const char* kOffPath = "Off";
  static constexpr const char* kClickPath = "Hit";
  /// The team registry's mode in which the voice buttons hide.
  static constexpr int kHiddenMode = 3;

  explicit VoiceToggleWidget(engine::Ref<engine::Transform> root);
  /// Ends the subscription: a widget never outlives it.
  ~VoiceToggleWidget();
  VoiceToggleWidget(const VoiceToggleWidget&) = delete;
  VoiceToggleWidget& operator=(const VoiceToggleWidget&) = delete;

  void Refresh();
  void OnSettingsChanged() { Refresh(); }
  /// Stops following the voice settings (also done by the destructor).
  void RemoveSettingsListener();
  static bool IsHiddenMode();

  bool listening() const { return listening_; }
  int refreshCount() const { return refreshes_; }
  const engine::Ref<engine::Transform>& root() const { return root_; }
  const engine::Ref<engine::Image>& speakerOn() const { return speakerOn_; }
  const engine::Ref<engine::Image>& speakerOff() const { return speakerOff_; }
  const engine::Ref<engine::Image>& micOn() const { return micOn_; }
  const engine::Ref<engine::Image>& micOff() const { return micOff_; }
  const engine::Ref<engine::GameObject>& speakerButton() const { return speaker_; }
  const engine::Ref<engine::GameObject>& micButton() const { return mic_; }

 private:
  void Bind();
  void AddListeners();

  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::GameObject> speaker_;
  engine::Ref<engine::Image> speakerOn_, speakerOff_;
  engine::Ref<engine::GameObject> mic_;
  engine::Ref<engine::Image> micOn_, micOff_;
  std::unique_ptr<VoiceToggleActions> actions_;
  Callback<> listener_;
  bool listening_ = false;
  int refreshes_ = 0;
};

class VoicePanelView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "VoicePanelView";
  static constexpr const char* kWidgetPath = "Voice";

  VoicePanelView() { SetName(kPrefabName); }
  void OnDestroying() override;
  VoiceToggleWidget* widget() const { return widget_.get(); }
  /// The two stored switches handed to the voice scripts.
  static void ApplyVoiceSettings();

 protected:
  void OnBindControls() override;

 private:
  std::unique_ptr<VoiceToggleWidget> widget_;
};

}  // namespace kestrel::ui
