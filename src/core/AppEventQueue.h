#pragma once
// Where the application's voice-chat events meet: channel join and leave,
// speaker and microphone toggles, per-player mute, the battle start reset and
// the application pause. Posting is synchronous: the global handler state
// dispatches the event before Post returns, and the current state tells
// whether the local player is inside the voice channel.

#include <cstdint>
#include <functional>
#include <typeinfo>

#include "core/AppEvent.h"
#include "core/AppEventQueueBase.h"
#include "core/Callback.h"
#include "core/EventDispatcher.h"
#include "core/PropertyBag.h"
#include "core/VoiceChatPort.h"

namespace kestrel {

class AppEventQueue : public AppEventQueueBase {
 public:
  using LocalPlayerId = std::function<uint32_t()>;

  /// `voice` must outlive the queue. The queue listens to the application
  /// pause event on the messenger until it is destroyed.
  AppEventQueue(IVoiceChatPort& voice, LocalPlayerId localPlayerId);
  ~AppEventQueue() override;
  AppEventQueue(const AppEventQueue&) = delete;
  AppEventQueue& operator=(const AppEventQueue&) = delete;

  /// True when a state handled the event. A payload of the wrong type for
  /// its event raises InvalidCastError.
  bool Post(const AppEvent& event);
  void OnApplicationPause(bool paused);

  /// The type of the current state (VoiceJoinedState or VoiceLeftState), or null.
  const std::type_info* GetCurrentStateType() const;

  template <class S>
  void ChangeState(const std::function<void(S&)>& init = nullptr) {
    dispatcher_.ChangeState<S>(init);
  }

  EventDispatcher<AppEventQueue>& Dispatcher() { return dispatcher_; }
  PropertyBag& Properties() { return properties_; }
  IVoiceChatPort& Voice() { return voice_; }

  /// The handler state's work: the effect of one event.
  bool Dispatch(const AppEvent& event);

 private:
  PropertyBag properties_;
  EventDispatcher<AppEventQueue> dispatcher_;
  IVoiceChatPort& voice_;
  LocalPlayerId localPlayerId_;
  Callback<bool> pauseListener_;
};

class AppEventHandlerState final : public State<AppEventQueue> {
 public:
  bool OnMessage(const AppEvent& event) override { return Owner()->Dispatch(event); }
};

class VoiceJoinedState final : public State<AppEventQueue> {
 public:
  void Enter() override;
};

class VoiceLeftState final : public State<AppEventQueue> {};

}  // namespace kestrel
