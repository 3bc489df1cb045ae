#pragma once
// Fills the SDK facade's service hooks (the purchase service at launch, local
// notifications, the in-app browser's orientation mask) with this layer's services; run once at start-up.

namespace kestrel::platform::sdk {

void InstallSdkServiceHooks();

}  // namespace kestrel::platform::sdk
