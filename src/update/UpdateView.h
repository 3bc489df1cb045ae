#pragma once
// The start scene's update view: turns the events of UpdateEventHub into a
// status text, a progress bar, a percent text, a detail text, the app-update
// button with its store address, the download confirmation panel and a
// prompt. The prompt and the store button are reached through IUpdatePrompt
// and IUpdateAddressButton on the dialog's and the button's objects; a view
// whose scene set neither has them built by the installed maker. While the network is unreachable the status shows the offline text
// (checked every CheckInterval seconds of real time) and the earlier status
// comes back when the network returns. Every handler first checks that its
// interface object still exists. Main thread only.

#include <string>
#include <vector>

#include "update/UpdateComponents.h"
#include "update/UpdateEventHub.h"
#include "update/UpdatePrompt.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

namespace kestrel::app {

class UpdateView : public engine::Behaviour {
 public:
  // Interface objects; made as children on awake when the scene set none.
  engine::Ref<engine::Image> progressBar;
  engine::Ref<engine::Text> statusText;
  engine::Ref<engine::Text> percentText;
  engine::Ref<engine::Text> detailText;
  engine::Ref<engine::GameObject> appUpdateButton;
  engine::Ref<DownloadConfirmPanel> confirmPanel;
  engine::Ref<engine::GameObject> dialog;

  std::string SavedStatus;
  float CheckInterval = 0.5f;
  float LastCheck = 0.0f;

  const std::string& appUpdateAddress() const { return appUpdateAddress_; }
  /// The view's audio source (made on awake when none is set).
  engine::Ref<engine::AudioSource> audioSource;
  bool soundPlaying() const { return audioSource && audioSource->isPlaying(); }
  float progress() const { return progressBar ? progressBar->fillAmount() : 0.0f; }
  std::string status() const { return statusText ? statusText->text() : std::string(); }

  /// Builds the prompt and the store button of views that have none (the
  /// interface layer installs it at start-up; null: none, which is logged).
  static void SetPromptMaker(UpdatePromptMaker maker);
  /// The prompt on the dialog's object, or null.
  IUpdatePrompt* prompt() const { return FindPart<IUpdatePrompt>(dialog); }
  IUpdateAddressButton* addressButton() const { return FindPart<IUpdateAddressButton>(appUpdateButton); }

  /// A click on the prompt's button (0 to 2): the first runs the first
  /// action, the second and the third the second action.
  void PressDialogButton(int index);
  /// The confirmation panel's confirm button: its action, then the panel hides.
  void PressConfirm();
  /// The confirmation panel's second button quits the application.
  void PressConfirmQuit();
  /// The app-update button: opens the store address through the address button.
  void PressAppUpdate();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BuildMissingParts();
  void Subscribe();
  void Hide();

  std::string appUpdateAddress_;
  std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace kestrel::app
