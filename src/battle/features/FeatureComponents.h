#pragma once
// The battle features' components that scene files place by type name.

namespace kestrel::settings {

/// Route nodes with their links, looping sound emitters and zone announcers; called at start-up.
void RegisterFeatureComponents();

}  // namespace kestrel::settings
