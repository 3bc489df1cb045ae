/*
 * Links and unlinks nodes that live inside their objects, so the list allocates nothing. Each
 * node's list pointer records membership, and both destructors unlink, so object and list may be
 * destroyed in either order.
 */
#include "core/HookBases.h"

namespace kestrel {

LinkedHookBase::~LinkedHookBase() {
  if (node_.list) node_.list->Remove(node_);
}

void HookList::InsertBefore(HookListNode& node, HookListNode* position) {
  if (&node == position) return;
  if (position && position->list != this) return;
  // Unlinked before position->prev is read: moving A before B in the list A, B first sets B's prev
  // to null.
  if (node.list) node.list->Remove(node);
  node.list = this;
  node.next = position;
  node.prev = position ? position->prev : last_;
  if (node.prev) node.prev->next = &node;
  else first_ = &node;
  if (position) position->prev = &node;
  else last_ = &node;
  ++count_;
}

void HookList::Remove(HookListNode& node) {
  if (node.list != this) return;
  if (node.prev) node.prev->next = node.next;
  else first_ = node.next;
  if (node.next) node.next->prev = node.prev;
  else last_ = node.prev;
  node.prev = node.next = nullptr;
  node.list = nullptr;
  --count_;
}

void HookList::Clear() {
  while (first_) Remove(*first_);
}

void HookList::TickAll() {
  for (HookListNode* n = first_; n;) {
    HookListNode* next = n->next;  // taken first: the object may leave the list
    n->value->Tick();
    n = next;
  }
}

}  // namespace kestrel
