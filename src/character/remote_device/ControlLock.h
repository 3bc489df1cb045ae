#pragma once
// Whether the player may act through a device now: not while the device is
// disabled, nor while the local player is under a disabling effect.

namespace kestrel::character {

class IRemoteDevice;

class ControlLock {
 public:
  static bool IsLocked(const IRemoteDevice& device);
};

}  // namespace kestrel::character
