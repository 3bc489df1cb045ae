/*
 * Stores used packet objects so that later packets can take them instead of allocating. Messages
 * are stacked under mutex_, headers and packers wait in LockedQueues, and other objects sit in
 * held_ under heldMutex_. Ownership moves with the unique_ptr: a taker owns the object until it
 * gives it back.
 */
#include "net/lobby/LobbyMessagePool.h"

#include "net/lobby/lobby.gen.h"

namespace kestrel::net {

LobbyMessagePool& LobbyMessagePool::Instance() {
  static auto* pool = new LobbyMessagePool();
  return *pool;
}

LobbyMessagePool::LobbyMessagePool() = default;
LobbyMessagePool::~LobbyMessagePool() = default;

// The length must match exactly: a message stored for 120 bytes is not found for 121. The pool
// does not reset what it hands out; LobbyProtocolTable::Decode does that before filling it again.
std::unique_ptr<TaggedMessage> LobbyMessagePool::GetMessage(std::type_index type, int unpackedLength) {
  std::lock_guard lock(mutex_);
  auto it = messages_.find(Key{type, unpackedLength});
  // A stack emptied by earlier calls stays in the map, so finding the key is not enough.
  if (it == messages_.end() || it->second.empty()) return nullptr;
  auto message = std::move(it->second.back());
  it->second.pop_back();
  return message;
}

void LobbyMessagePool::ReturnMessage(std::unique_ptr<TaggedMessage> message, int unpackedLength) {
  if (!message) return;
  const std::type_index type = typeid(*message);
  std::lock_guard lock(mutex_);
  messages_[Key{type, unpackedLength}].push_back(std::move(message));
}

std::unique_ptr<LobbyRecord248> LobbyMessagePool::GetHeader() {
  std::unique_ptr<LobbyRecord248> header;
  if (!headers_.TryDequeue(header)) return std::make_unique<LobbyRecord248>();
  header->Clear();
  header->SetField0(0);
  header->SetField1(0);
  // Clearing again after the setters leaves both values at 0 with neither field marked present.
  header->Clear();
  return header;
}

void LobbyMessagePool::ReturnHeader(std::unique_ptr<LobbyRecord248> header) {
  if (header) headers_.Enqueue(std::move(header));
}

std::unique_ptr<ZeroPacker> LobbyMessagePool::GetPacker() {
  std::unique_ptr<ZeroPacker> packer;
  if (!packers_.TryDequeue(packer)) return std::make_unique<ZeroPacker>();
  return packer;
}

void LobbyMessagePool::ReturnPacker(std::unique_ptr<ZeroPacker> packer) {
  if (packer) packers_.Enqueue(std::move(packer));
}

void LobbyMessagePool::ClearAll() {
  {
    // This lock ends with its block, so the two mutexes are never held together. The stores are
    // emptied one after another, and an object returned meanwhile by another thread may survive
    // the call.
    std::lock_guard lock(mutex_);
    messages_.clear();
  }
  headers_.Clear();
  packers_.Clear();
  std::lock_guard lock(heldMutex_);
  held_.clear();
}

std::unique_ptr<LobbyMessagePool::Held> LobbyMessagePool::PopHeld(std::type_index type) {
  std::lock_guard lock(heldMutex_);
  auto it = held_.find(type);
  if (it == held_.end() || it->second.empty()) return nullptr;
  std::unique_ptr<Held> held = std::move(it->second.back());
  it->second.pop_back();
  return held;
}

void LobbyMessagePool::PushHeld(std::type_index type, std::unique_ptr<Held> held) {
  std::lock_guard lock(heldMutex_);
  held_[type].push_back(std::move(held));
}

int LobbyMessagePool::HeldCount(std::type_index type) const {
  std::lock_guard lock(heldMutex_);
  // Uses find rather than operator[], so asking about an unknown type adds no entry.
  auto it = held_.find(type);
  return it == held_.end() ? 0 : static_cast<int>(it->second.size());
}

int LobbyMessagePool::MessageCount() const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& [key, stack] : messages_) n += static_cast<int>(stack.size());
  return n;
}

}  // namespace kestrel::net
