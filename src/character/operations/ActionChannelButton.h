#pragma once
// The action button: the request at the front of the local agent's action
// channel is the one the player is offered, and a press of the button (the
// interact key headless) goes to it: an item's offered operation runs its
// action, a mounted gun's button sets its one-frame flag. Main thread only.

namespace kestrel::character {

class LocalCharacterAgent;

class ActionChannelButton {
 public:
  /// Runs after the agent's input step: when this frame's input pressed the action button, the channel's
  /// front request is pressed. True when a request took the press.
  static bool Poll(LocalCharacterAgent& agent);
  /// Runs before the agent's states read this frame's input: a press that finds a mounted gun's button at
  /// the channel's front sets the button's one-frame flag, which the operate states read in this frame's
  /// update (set after it, the flag would be cleared at the frame's end unread). True when it took the press.
  static bool PollGunButton(LocalCharacterAgent& agent);
  /// The same for the revive button: its flag is read by the revive's watch in this frame's update.
  static bool PollReviveButton(LocalCharacterAgent& agent);
};

}  // namespace kestrel::character
