#pragma once
// What the item views of this process did, for the run's summary. Main thread only.

namespace kestrel::presentation {

struct ItemViewCounts {
  int partsShown = 0;         // part models mounted on their item's model
  int partRenderers = 0;      // renderers the parts views collected from them
  int lodSwitchesApplied = 0; // part levels of detail forced by the view variant
  int aimDriversBound = 0;    // part material drivers that took their character's aim weight
  int stowsBegun = 0;         // items that started moving to their stowed pose
  int stowsSettled = 0;       // ... and reached it
  int stowsStopped = 0;       // stow moves stopped as the item came into use
  int actionPushes = 0;       // character actions pushed into an item view's animator
  int postureLayers = 0;      // posture layers an item view's animator turned to
  int postureFollows = 0;     // motion state changes of its character a bound layered view followed
  int weaponPostureBlends = 0; // posture layers an animated weapon view's blender turned to
  int weaponAimFeeds = 0;     // aim directions an aiming weapon view fed its animator
  int scopeFlagsRaised = 0;   // times a scoped view's aim turned the battle's equipment flag on
  int secondModelsAttached = 0; // items' second models put on their character view's secondary anchor
  int secondModelsShown = 0;    // ... and times one was shown with its displayed item
  int delayedTriggersSet = 0;   // timed uses that set an item view's trigger deadline
  int delayedTriggersFired = 0; // ... and deadlines that fired the trigger
  int levelRenderersShown = 0;  // level renderers a stowing view picked to show for its character's level
  int variantActionSounds = 0;  // action sounds a variant view started for its shown variant
};

ItemViewCounts& ItemViewCounters();

}  // namespace kestrel::presentation
