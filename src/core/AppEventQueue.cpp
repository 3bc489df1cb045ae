/*
 * Turns voice-chat events into calls on the voice port. Post hands an event to the dispatcher,
 * whose global state calls back into Dispatch. Joined and left events of the local player switch
 * the current state, and entering the joined state asks the port to reapply its stored toggles.
 * Application pauses arrive through the messenger and are posted like the other events.
 */
#include "core/AppEventQueue.h"

#include <any>
#include <string>

#include "core/CollectionErrors.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"

namespace kestrel {

namespace {

template <class P>
P PayloadAs(const AppEvent& event) {
  // The cast needs the exact stored type: an int payload does not pass for int64_t and ends in the
  // error below.
  if (const P* value = std::any_cast<P>(&event.Payload)) return *value;
  throw InvalidCastError("AppEventQueue: event " + std::to_string(event.Type) + " carries a payload of the wrong type");
}

}  // namespace

AppEventQueue::AppEventQueue(IVoiceChatPort& voice, LocalPlayerId localPlayerId)
    : dispatcher_(this), voice_(voice), localPlayerId_(std::move(localPlayerId)) {
  dispatcher_.SetCurrentState<VoiceLeftState>();
  dispatcher_.SetGlobalState<AppEventHandlerState>();
  // Kept as a member because the destructor needs the same callback to remove the listener.
  pauseListener_ = Callback<bool>::Bind<&AppEventQueue::OnApplicationPause>(*this);
  EventMessenger::AddListener<bool>(EventIds::kApplicationPause, pauseListener_);
}

AppEventQueue::~AppEventQueue() {
  // Destructors are noexcept by default, so an exception leaving this one would end the process.
  try {
    EventMessenger::RemoveListener<bool>(EventIds::kApplicationPause, pauseListener_);
  } catch (...) {
    // the id was rebound to another type after a cleanup: nothing of ours is left
  }
}

bool AppEventQueue::Post(const AppEvent& event) { return dispatcher_.HandleMessage(event); }

void AppEventQueue::OnApplicationPause(bool paused) { Post(AppEvent::WithFlag(kAppEventPause, paused)); }

const std::type_info* AppEventQueue::GetCurrentStateType() const {
  const State<AppEventQueue>* current = dispatcher_.CurrentState();
  return current ? &typeid(*current) : nullptr;
}

bool AppEventQueue::Dispatch(const AppEvent& event) {
  // Without an id provider the local id is 0, and events are compared with that.
  const int64_t localId = localPlayerId_ ? static_cast<int64_t>(localPlayerId_()) : 0;
  switch (event.Type) {
    case kAppEventNone:
      return true;
    case kAppEventVoiceJoined:
      // Another player's join or leave returns false and does not touch the state.
      if (PayloadAs<int64_t>(event) != localId) return false;
      ChangeState<VoiceJoinedState>();
      return true;
    case kAppEventVoiceLeft:
      if (PayloadAs<int64_t>(event) != localId) return false;
      ChangeState<VoiceLeftState>();
      return true;
    case kAppEventSpeakerToggle: {
      bool on = PayloadAs<bool>(event);
      // Switching on starts the session before the speaker call; switching off starts none.
      if (on) voice_.StartVoiceSession();
      voice_.SetSpeakerOn(on);
      return true;
    }
    case kAppEventMicToggle: {
      bool on = PayloadAs<bool>(event);
      if (on) voice_.StartVoiceSession();
      voice_.SetMicOn(on);
      return true;
    }
    case kAppEventMuteRequest: {
      VoiceMuteRequest request = PayloadAs<VoiceMuteRequest>(event);
      // For the local player, Muted = true becomes SetSpeakerOn(false) without starting a session;
      // any other id is muted individually.
      if (request.PlayerId == localId) {
        if (!request.Muted) voice_.StartVoiceSession();
        voice_.SetSpeakerOn(!request.Muted);
      } else {
        voice_.SetPlayerMuted(request.PlayerId, request.Muted);
      }
      return true;
    }
    case kAppEventBattleStart:
      voice_.ResetVoiceSession();
      return true;
    case kAppEventPause:
      if (PayloadAs<bool>(event)) {
        voice_.PauseSpeaker();
        voice_.PauseMic();
      } else {
        voice_.ResumeSpeaker();
        voice_.ResumeMic();
      }
      return true;
    default:
      return false;
  }
}

void VoiceJoinedState::Enter() {
  State<AppEventQueue>::Enter();
  Owner()->Voice().ReapplyStoredToggles();
}

}  // namespace kestrel
