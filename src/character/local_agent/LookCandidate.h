#pragma once
// A candidate of the look assist that carries its ordering key: the agent's
// candidate test writes the key's minor part from how far the candidate lies
// from the aim ray and from the eye.

#include "character/OrderKey.h"

namespace kestrel::character {

class ILookCandidate {
 public:
  virtual ~ILookCandidate() = default;
  virtual OrderKey GetOrderKey() const = 0;
  virtual void SetOrderKey(OrderKey key) = 0;
};

}  // namespace kestrel::character
