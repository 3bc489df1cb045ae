#pragma once
// The update flows' start-up hooks whose other side is in the application:
// the patch flow's steps go to the scripts' start-up report. Installed with
// the flows' component types; installing twice is harmless.

namespace kestrel::app {

void InstallFlowHooks();

}  // namespace kestrel::app
