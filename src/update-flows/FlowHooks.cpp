/*
 * Casts each patch-flow step number straight to ScriptEventId, so both numberings must agree.
 */
#include "update-flows/FlowHooks.h"

#include "app/boot/ScriptEvents.h"
#include "update-flows/PatchFlow.h"

namespace kestrel::app {

void InstallFlowHooks() {
  PatchFlow::SetStepReporter([](int step) { ScriptEvents::ReportStartupStep(static_cast<ScriptEventId>(step)); });
}

}  // namespace kestrel::app
