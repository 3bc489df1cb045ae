#pragma once
// What a zone device asks of a zone (the world's zones implement it).

#include "battle/commands/Properties.h"

namespace kestrel::character {

/// A zone a device acts on (the world's zones implement it): its stage as commands set it, and the
/// flag that says the zone needs no use of the device.
class IDeviceZone : public battle::IProperty<battle::prop::SetStage> {
 public:
  virtual bool IsDeviceFlagSet() const = 0;
};

}  // namespace kestrel::character
