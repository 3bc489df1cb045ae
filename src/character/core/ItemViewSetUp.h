#pragma once
// The item's view set-up as the character shows its items: the first time an
// item meets a bound view its view is set up (Equipment::Prepare builds the
// model and hands its view component to the item); afterwards the item's
// model moves under the newly bound view. Main thread only.

namespace kestrel::character {

class Equipment;

/// Shows the item on its owner's bound view; nothing while the owner has none.
void ShowItemOnView(Equipment& item);
/// How many item views the set-ups of this process handed to their items.
int ItemViewsAttached();

}  // namespace kestrel::character
