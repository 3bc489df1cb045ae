#pragma once
// The small components of the start scene: a switch of an object, relays of
// scene events, an audio stopper, the download confirmation panel and the
// switch driven by the end of an intro clip. The scene (or the start-up code
// that stands in for its wiring) connects their events. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "update/UpdateEventHub.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Media.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::app {

/// Switches its target object to the target state.
class ObjectSwitch final : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> target;
  bool targetState = false;
  /// Nothing without a live target.
  void Apply();
};

/// Five events, raised one by one.
class EventRelay final : public engine::Behaviour {
 public:
  engine::UiEvent<> events[5];
  void Raise0() { events[0].Invoke(); }
  void Raise1() { events[1].Invoke(); }
  void Raise2() { events[2].Invoke(); }
  void Raise3() { events[3].Invoke(); }
  void Raise4() { events[4].Invoke(); }
};

/// Two events, raised one by one.
class DualEventRelay final : public engine::Behaviour {
 public:
  engine::UiEvent<> first;
  engine::UiEvent<> second;
  void RaiseFirst() { first.Invoke(); }
  void RaiseSecond() { second.Invoke(); }
};

/// Stops its audio source.
class AudioStopper final : public engine::Behaviour {
 public:
  engine::Ref<engine::AudioSource> source;
  /// Nothing without a live source.
  void Stop();
};

/// The download confirmation panel: its text by id with format arguments, an
/// action for the confirm button and a quit button.
class DownloadConfirmPanel final : public engine::Behaviour {
 public:
  UpdateAction ConfirmAction;
  /// The panel's text (made as a child on awake when none is set).
  engine::Ref<engine::Text> text;

  /// The text of `id` (the update texts) formatted with the arguments.
  void SetText(int32_t id, const std::vector<std::string>& args);
  /// The confirm button: the action when set, then the panel hides.
  void OnConfirm();
  void ClearAction() { ConfirmAction = nullptr; }
  /// The second button quits the application.
  void OnQuit();

 protected:
  void Awake() override;
};

/// Raises Ended and switches a target object when its object's video clip
/// reaches its end, or when the handler is called directly (the start screen
/// does so for every switch under its view when the intro is skipped).
class VideoEndSwitch final : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> target;
  bool targetState = false;
  HubEvent<> Ended;
  void OnClipEnded();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<engine::VideoPlayer> subscribed_;
  int token_ = 0;
};

}  // namespace kestrel::app
