#pragma once
// The item view components by type name, with the fields an item's prefab
// sets: the shared view fields (target, extra object, weight, hand profiles)
// and each kind's own anchors, objects and values. Idempotent.

namespace kestrel::presentation {

void RegisterItemViewTypes();

}  // namespace kestrel::presentation
