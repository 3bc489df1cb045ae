#pragma once
// Firing a clip's animation events: an animator or animation that moves a
// clip's play from one time to another sends each event whose time it
// crossed, once, by its function name to the components of its game object
// (SendMessage, the event as the argument; see Messaging.h).
//
// Times are seconds of play, unwrapped: a looping clip's n-th pass runs from
// n × length. A forward step [from, to) sends the events in it in time order; a
// step that reaches the end of a clip that does not loop also sends the
// events at its end, and steps past the end send nothing. A step longer than
// one pass of a looping clip sends each event once (a stalled frame does not
// repeat them). A backward step sends the events of (to, from] in reverse
// order. A jump (a new state, a play from another time) is no step: its
// owner starts the next step at the new time. An event that no component
// takes is logged once per clip and function. Main thread only.

#include "engine/AnimationClip.h"
#include "engine/Object.h"

namespace kestrel::engine {

class GameObject;

/// Events sent since start-up, and those among them that no component took (diagnostics).
struct AnimationEventTally {
  int sent = 0;
  int unreceived = 0;
};

/// Sends the events of `clip` crossed by a step of its play; returns how many were sent.
int SendAnimationEvents(const AnimationClip& clip, double from, double to, bool loop, const Ref<GameObject>& target);
const AnimationEventTally& GetAnimationEventTally();

}  // namespace kestrel::engine
