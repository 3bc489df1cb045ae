/*
 * Keeps calls sorted by due time and runs those that are due when RunDue is called. The mutex
 * guards the map and the spare buffer, while callbacks run outside it, so a callback may add calls
 * without a deadlock.
 */
#include "render/DelayedCallQueue.h"

#include <cmath>
#include <exception>
#include <limits>

#include "core/ListPool.h"
#include "core/Log.h"

namespace kestrel::render {

std::string DelayedCallEntry::ToString() const {
  return "delayed call due at " + std::to_string(Due) + (OnDue ? " with a callback" : " without a callback");
}

DelayedCallQueue::~DelayedCallQueue() { Clear(); }

void DelayedCallQueue::Add(std::unique_ptr<DelayedCallEntry> entry) {
  if (!entry) return;
  Insert(Node{entry.release(), nullptr});
}

void DelayedCallQueue::Add(std::shared_ptr<DelayedCallEntry> entry) {
  if (!entry) return;
  DelayedCallEntry* raw = entry.get();
  // The shared hold keeps the entry alive while queued and keeps Finish from handing it to the
  // pool.
  Insert(Node{raw, std::move(entry)});
}

void DelayedCallQueue::Insert(Node node) {
  float due = node.entry->Due;
  // A due time that is not a number would break the order: it runs at once.
  if (std::isnan(due)) due = -std::numeric_limits<float>::infinity();
  std::lock_guard<std::mutex> lock(mutex_);
  // Equal due times keep the order in which they were added.
  nodes_.emplace(due, std::move(node));
}

void DelayedCallQueue::Finish(Node& node) {
  node.entry->Reset();
  if (node.entry->IsPooled() && !node.held) {
    ListPool::Release(std::unique_ptr<DelayedCallEntry>(node.entry));
  }
  node = Node();
}

float DelayedCallQueue::RunDue(float now) {
  float next = kNone;
  RingBuffer<Node> due;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    due = std::move(due_);
    auto it = nodes_.begin();
    // Strictly later: a call due at 5 still waits when now is 5.
    for (; it != nodes_.end() && now > it->first; ++it) due.PushBack(std::move(it->second));
    nodes_.erase(nodes_.begin(), it);
    // With calls due at 9 and 12.5 and now at 10, the first runs and 2.5 is returned. Calls added
    // by the callbacks below are not counted in this.
    if (!nodes_.empty()) next = nodes_.begin()->first - now;
  }
  while (!due.Empty()) {
    Node node = due.PopFront();
    // Read just before running, so a callback can still cancel a later call of the same batch.
    if (!node.entry->Cancelled && node.entry->OnDue) {
      try {
        node.entry->OnDue();
      } catch (const std::exception& e) {
        // A failure is logged and the rest of the batch still runs.
        Log::Error(std::string("delayed call failed: ") + e.what());
      } catch (...) {
        Log::Error("delayed call failed with an unknown error");
      }
    }
    Finish(node);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Keeps the larger buffer so that later runs need not allocate again.
  if (due_.Capacity() < due.Capacity()) due_ = std::move(due);
  return next;
}

int DelayedCallQueue::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(nodes_.size());
}

void DelayedCallQueue::Clear() {
  std::multimap<float, Node> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(nodes_);
  }
  // Dropped entries are reset without running their callbacks, outside the lock.
  for (auto& [due, node] : dropped) Finish(node);
}

}  // namespace kestrel::render
