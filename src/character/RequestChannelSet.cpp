/*
 * Keeps a list of requester pointers per channel and lets Update bring the smallest key to the
 * front, so that GetFirst is a plain read. Add and Remove do not reorder by key, so the front may
 * be stale until the next Update. The set does not own its requesters: each must be removed before
 * it is destroyed.
 */
#include "character/RequestChannelSet.h"

#include <algorithm>
#include <utility>

namespace kestrel::character {

int RequesterComparer::Compare(const IChannelRequester* a, const IChannelRequester* b) {
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  return a->GetOrderKey().CompareTo(b->GetOrderKey());
}

IChannelRequester* RequestChannelSet::GetFirst(int channel) const {
  auto it = channels_.find(channel);
  return it == channels_.end() || it->second.empty() ? nullptr : it->second.front();
}

void RequestChannelSet::Add(IChannelRequester* requester, int channel) {
  if (!requester) return;
  auto [it, made] = channels_.try_emplace(channel);
  std::vector<IChannelRequester*>& list = it->second;
  if (made) list.reserve(10);
  if (std::find(list.begin(), list.end(), requester) == list.end()) list.push_back(requester);
}

void RequestChannelSet::Remove(IChannelRequester* requester, int channel) {
  auto it = channels_.find(channel);
  if (it == channels_.end()) return;
  std::vector<IChannelRequester*>& list = it->second;
  auto at = std::find(list.begin(), list.end(), requester);
  if (at != list.end()) list.erase(at);
}

void RequestChannelSet::Update() {
  for (auto& [channel, list] : channels_) {
    if (list.size() < 2) continue;
    OrderKey best = OrderKey::MaxValue();
    size_t bestIndex = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const OrderKey key = list[i]->GetOrderKey();
      if (key < best) {
        best = key;
        bestIndex = i;
      }
    }
    // Only the front is settled: majors 3, 1, 2 become 1, 3, 2.
    std::swap(list[0], list[bestIndex]);
  }
}

}  // namespace kestrel::character
