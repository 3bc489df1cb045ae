#pragma once
// Per channel, the objects that ask the local character for something (the
// interactive objects in reach, say), with the most urgent at the front: each
// update swaps the requester with the smallest order key to the front of its
// channel (a swap, not a sort). Channels are small integers the callers choose.
// Main thread only.

#include <unordered_map>
#include <vector>

#include "character/OrderKey.h"

namespace kestrel::character {

/// An object that asks on a channel; its owner keeps its key current.
class IChannelRequester {
 public:
  virtual ~IChannelRequester() = default;
  virtual OrderKey GetOrderKey() const = 0;
};

/// A button request whose key's minor part the agent's look test sets.
class ILookTargetRequester : public IChannelRequester {
 public:
  virtual void SetPriorityMinor(int32_t minor) = 0;
};

class IRequestChannelSet {
 public:
  virtual ~IRequestChannelSet() = default;
  /// The front requester of the channel, or null.
  virtual IChannelRequester* GetFirst(int channel) const = 0;
  /// Appends unless already there (by identity).
  virtual void Add(IChannelRequester* requester, int channel) = 0;
  virtual void Remove(IChannelRequester* requester, int channel) = 0;
  virtual void Update() = 0;
};

/// Orders requesters by key; none sorts first.
struct RequesterComparer {
  static int Compare(const IChannelRequester* a, const IChannelRequester* b);
};

class RequestChannelSet final : public IRequestChannelSet {
 public:
  IChannelRequester* GetFirst(int channel) const override;
  void Add(IChannelRequester* requester, int channel) override;
  void Remove(IChannelRequester* requester, int channel) override;
  /// Promotes the smallest key of each channel of two or more (ties keep the
  /// earlier; a key at the maximum never moves).
  void Update() override;

 private:
  std::unordered_map<int, std::vector<IChannelRequester*>> channels_;
};

}  // namespace kestrel::character
