/*
 * Turns clicks on the speaker and microphone buttons into permission requests, and granted
 * requests into application events that carry the opposite of the stored switch. The click path
 * does not touch the images: they are redrawn from the stored settings when the widget is bound
 * and whenever the settings report a change. Permission answers can arrive late, so they pass
 * through a liveness flag before reaching the actions object. The panel creates the widget when
 * its controls are bound and ends the settings subscription when it is destroyed.
 */
#include "ui/panels/widgets/VoiceToggleWidget.h"

#include "core/AppEvent.h"
#include "platform/Permissions.h"
#include "session/AppHooks.h"
#include "ui/PointerEventListener.h"
#include "ui/UIHelper.h"
#include "ui/misc/SmallViews.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/hints/HintCenter.h"
#include "util/SettingsStore.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui {

namespace {

// Null while no settings store is set; callers that draw or toggle then treat both switches as
// off.
util::VoiceSettings* Voice() {
  util::SettingsStore* store = SettingsView::GetStore();
  return store ? &store->GetVoiceSettings() : nullptr;
}

engine::Ref<engine::Image> ImageAt(const engine::Ref<engine::Transform>& root, const char* path) {
  return BindChild<engine::Image>(root, path);
}

}  // namespace

// ---- actions

void VoiceToggleActions::Ask(std::shared_ptr<std::function<void(bool)>>& callback,
                             void (VoiceToggleActions::*answer)(bool)) {
  // Without an available voice module a click ends here, with no request and no hint.
  if (!session::AppHooks::IsVoiceAvailable()) return;
  if (!callback) {
    // Made on first use and kept; an answer after the widget is gone finds nothing.
    std::weak_ptr<bool> alive = alive_;
    callback = std::make_shared<std::function<void(bool)>>([this, alive, answer](bool granted) {
      // The flag is checked before this is used: once the actions object is destroyed, the lock
      // fails or the flag reads false, and the answer is dropped.
      if (auto a = alive.lock(); a && *a) (this->*answer)(granted);
    });
  }
  // The request holds its own reference to the function, so the function outlives the actions
  // object if the answer comes later.
  std::shared_ptr<std::function<void(bool)>> hold = callback;
  platform::Permissions::Get().RequestCaptureAccess(platform::MediaType::Audio,
                                                    [hold](bool granted) { (*hold)(granted); });
}

void VoiceToggleActions::OnSpeakerClicked() { Ask(speakerPermission_, &VoiceToggleActions::OnSpeakerPermission); }

void VoiceToggleActions::OnMicClicked() { Ask(micPermission_, &VoiceToggleActions::OnMicPermission); }

void VoiceToggleActions::OnSpeakerPermission(bool granted) {
  if (!granted) {
    HintCenter::Show(kRefusedHint);
    return;
  }
  util::VoiceSettings* voice = Voice();
  // Posts the wanted state, not the current one: a speaker that is on posts false. Without voice
  // settings it posts true.
  session::AppHooks::PostAppEvent(AppEvent::WithFlag(kSpeakerEvent, !(voice && voice->IsSpeakerOn())));
}

void VoiceToggleActions::OnMicPermission(bool granted) {
  if (!granted) {
    HintCenter::Show(kRefusedHint);
    return;
  }
  util::VoiceSettings* voice = Voice();
  session::AppHooks::PostAppEvent(AppEvent::WithFlag(kMicEvent, !(voice && voice->IsMicOn())));
}

// ---- widget

VoiceToggleWidget::VoiceToggleWidget(engine::Ref<engine::Transform> root) : root_(std::move(root)) {
  // Binding comes first because AddListeners looks up the click areas below the speaker and
  // microphone objects found here.
  Bind();
  AddListeners();
}

VoiceToggleWidget::~VoiceToggleWidget() { RemoveSettingsListener(); }

void VoiceToggleWidget::Bind() {
  engine::Ref<engine::Transform> speaker = BindChild(root_, kSpeakerPath);
  engine::Ref<engine::Transform> mic = BindChild(root_, kMicPath);
  speaker_ = speaker->gameObject();
  mic_ = mic->gameObject();
  speakerOn_ = ImageAt(speaker, kOnPath);
  speakerOff_ = ImageAt(speaker, kOffPath);
  micOn_ = ImageAt(mic, kOnPath);
  micOff_ = ImageAt(mic, kOffPath);
  Refresh();
}

void VoiceToggleWidget::AddListeners() {
  actions_ = std::make_unique<VoiceToggleActions>();
  VoiceToggleActions* actions = actions_.get();
  PointerEventListener::Get(BindChild(speaker_->transform(), kClickPath)->gameObject())
      ->AddClickHandler([actions](engine::PointerEventData&) { actions->OnSpeakerClicked(); });
  PointerEventListener::Get(BindChild(mic_->transform(), kClickPath)->gameObject())
      ->AddClickHandler([actions](engine::PointerEventData&) { actions->OnMicClicked(); });
  // Kept as a member so that the same callback can be handed back on removal.
  listener_ = Callback<>([this] { OnSettingsChanged(); });
  util::VoiceSettings::AddChangedListener(listener_);
  listening_ = true;
}

void VoiceToggleWidget::RemoveSettingsListener() {
  // The panel calls this on destroying and the destructor calls it again; the flag makes the
  // second call do nothing.
  if (!listening_) return;
  util::VoiceSettings::RemoveChangedListener(listener_);
  listening_ = false;
}

bool VoiceToggleWidget::IsHiddenMode() {
  const util::TeamRegistry* teams = session::AppHooks::TeamRegistry();
  return teams && teams->GetKind() == kHiddenMode;
}

void VoiceToggleWidget::Refresh() {
  // Counts every call, including those that end early in the hidden mode.
  ++refreshes_;
  if (IsHiddenMode()) {
    UIHelper::SetShownByScale(root_, false);
    return;
  }
  util::VoiceSettings* voice = Voice();
  const bool speaker = voice && voice->IsSpeakerOn();
  const bool mic = voice && voice->IsMicOn();
  speakerOn_->SetEnabled(speaker);
  speakerOff_->SetEnabled(!speaker);
  micOn_->SetEnabled(mic);
  micOff_->SetEnabled(!mic);
}

// ---- panel

void VoicePanelView::OnBindControls() {
  widget_ = std::make_unique<VoiceToggleWidget>(BindChild(GetTransform()->transform(), kWidgetPath));
  // Construction has already refreshed once while binding, so refreshCount is at least 2 after
  // this line.
  widget_->Refresh();
}

void VoicePanelView::OnDestroying() {
  // The widget is null if the controls were never bound. It stops listening before the base class
  // tears down, so a settings change can no longer redraw it.
  if (widget_) widget_->RemoveSettingsListener();
  BaseView::OnDestroying();
}

void VoicePanelView::ApplyVoiceSettings() {
  util::VoiceSettings* voice = Voice();
  // Without settings no event is sent, so the scripts get no made-up values. The order of the
  // arguments is speaker, then microphone.
  if (!voice) return;
  session::AppHooks::SendScriptEvent("ApplyVoiceSettings", {voice->IsSpeakerOn(), voice->IsMicOn()});
}

}  // namespace kestrel::ui
