#pragma once
// The control view's reload and action buttons write their own flags of the
// input record; the local agent hands them to the held item as its inputs 4
// (reload) and 7 (the quick action) in the frame they are set. Main thread only.

namespace kestrel::character {

/// The frames whose quick action (the action button held while the held item can start an action) reached
/// the held item's input 7 since start-up.
int QuickActionPresses();

}  // namespace kestrel::character
