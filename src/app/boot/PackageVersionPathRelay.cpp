/*
 * Asks UpdatePaths for the address anew on each Raise.
 */
#include "app/boot/PackageVersionPathRelay.h"

#include "app/boot/UpdatePaths.h"

namespace kestrel::app {

void PackageVersionPathRelay::Raise() { event.Invoke(UpdatePaths::PackageVersionFile()); }

}  // namespace kestrel::app
