#pragma once
// Registers the interface toolkit's component types by name, with their
// serialized fields, so scene and prefab files can hold interface objects.
// Safe to call more than once; the host calls it at start-up.
//
// Field names are the members' names. Enumerations are their numbers. A
// reference to another object's component is a path from the component's own
// object: "." is the object itself, "Label/Icon" a descendant, "../Title" a
// sibling; null clears it. References resolve once the whole file is built,
// and a path that leads nowhere is logged and leaves the reference null.

namespace kestrel::engine {

void RegisterUiComponents();

}  // namespace kestrel::engine
