/*
 * Swaps a holder's attached object, telling the old one before the new one is stored.
 */
#include "battle/features/Attachments.h"

namespace kestrel::settings {

void AttachmentHolder::SetAttached(IAttachable* object) {
  if (object == attached_) return;
  if (attached_) attached_->OnDetached();
  attached_ = object;
  if (attached_) attached_->OnAttached(*this);
}

}  // namespace kestrel::settings
