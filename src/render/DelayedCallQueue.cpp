#include "render/DelayedCallQueue.h"

#include <exception>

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
  Insert(Node{raw, std::move(entry)});
}

void DelayedCallQueue::Insert(Node node) {
  std::lock_guard<std::mutex> lock(mutex_);
  nodes_.InsertSorted(std::move(node), [](const Node& a, const Node& b) { return a.entry->CompareTo(*b.entry); });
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
    while (!nodes_.Empty() && now > nodes_.PeekFront().entry->Due) due.PushBack(nodes_.PopFront());
    if (!nodes_.Empty()) next = nodes_.PeekFront().entry->Due - now;
  }
  while (!due.Empty()) {
    Node node = due.PopFront();
    if (!node.entry->Cancelled && node.entry->OnDue) {
      try {
        node.entry->OnDue();
      } catch (const std::exception& e) {
        Log::Error(std::string("delayed call failed: ") + e.what());
      } catch (...) {
        Log::Error("delayed call failed with an unknown error");
      }
    }
    Finish(node);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (due_.Capacity() < due.Capacity()) due_ = std::move(due);
  return next;
}

int DelayedCallQueue::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return nodes_.GetCount();
}

void DelayedCallQueue::Clear() {
  RingBuffer<Node> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dropped = std::move(nodes_);
    nodes_ = RingBuffer<Node>();
  }
  while (!dropped.Empty()) {
    Node node = dropped.PopFront();
    Finish(node);
  }
}

}  // namespace kestrel::render
