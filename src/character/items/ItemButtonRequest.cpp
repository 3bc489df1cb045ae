/*
 * Reads the operation's value once, when the request is made, and turns a press into a flag on the
 * shared input state.
 */
#include "character/items/ItemButtonRequest.h"

#include "battle/session/InputState.h"
#include "character/operations/TimedOperation.h"

namespace kestrel::character {

ItemButtonRequest::ItemButtonRequest(int32_t operationId) : value_(TimedOperation::ValueOf(operationId)) {
  SetOperationId(operationId);
}

void ItemButtonRequest::Press() { battle::InputState::GetInstance().ItemActionPressed = true; }

}  // namespace kestrel::character
