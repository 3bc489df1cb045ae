#pragma once
// The lobby player's tour on --lobby-tour (a road without a match), once the
// player is signed in and the scripts' own lobby steps have gone quiet: the
// player opens the heads-up layout editor again, resets every widget, taps
// its close button with the reset unsaved and answers the editor's question
// by saving; then it opens the settings from the voice status's button, raises
// a voice volume on their sound page and switches a reminder off and on on
// their reminders page, and leaves them by their close button, then again by a
// tap beside them; last a
// message box's button runs its action, and a finger turns the lobby card's
// character preview over a few frames; then the card's preview shows an item
// and the character by their kinds, the character in its showcase skin set
// plays its showcase, and the card's own preview comes back; last the player
// opens the settings by their page strip, changes the frame rate, quality,
// control scheme and a reminder, and puts each back; and the voice panel's
// speaker is switched and switched back. One act a frame, each reported.

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Vector.h"
#include "engine/ui/EventSystem.h"

namespace kestrel::ui {
class SettingsView;
}

namespace kestrel::host {

class LobbyTour {
 public:
  using Say = std::function<void(const std::string&)>;
  /// One act a frame from `kStartSeconds` after the sign-in, while no
  /// settings screen or dialog of the scripts is up; nothing once done.
  void Frame(bool signedIn, double step, const Say& say);
  bool Done() const { return step_ == kDone; }

 private:
  static constexpr double kStartSeconds = 10.0;
  static constexpr int kVoiceSteps = 5;
  static constexpr int kMessageSteps = 20;
  static constexpr int kDragSteps = 30;
  /// Pixels the finger moves in each of its two moves.
  static constexpr float kDragStep = 40.0f;
  static constexpr int kKindSteps = 40;
  static constexpr int kSettingsSteps = 50;
  static constexpr int kSpeakerSteps = 60;
  static constexpr int kDone = 100;
  /// The settings' sound and reminder pages.
  static constexpr int kSoundPage = 3;
  static constexpr int kReminderPage = 5;
  bool Quiet() const;
  void LayoutEditorStep(const Say& say);
  void VoiceStatusStep(const Say& say);
  void SoundAndReminderStep(ui::SettingsView* settings, const Say& say);
  void MessageBoxStep(const Say& say);
  void PreviewDragStep(const Say& say);
  void PreviewKindsStep(double step, const Say& say);
  void SettingsPagesStep(const Say& say);
  void SpeakerStep(const Say& say);
  double waited_ = 0;
  int step_ = 0;
  int boxActions_ = 0;
  engine::PointerEventData drag_;
  engine::Vector2 finger_;
  float yawBefore_ = 0;
  engine::Ref<engine::GameObject> previewArea_;
  int cardCharacter_ = 0;
  int cardView_ = 0;
  double showcaseWait_ = 0;
  int frameRateBefore_ = 0;
  int qualityBefore_ = 0;
  int schemeBefore_ = 0;
  bool speakerBefore_ = false;
};

}  // namespace kestrel::host
