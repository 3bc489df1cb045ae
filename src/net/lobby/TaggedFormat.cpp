/*
 * Throws the given text as a TaggedFormatError, so it never returns.
 */
#include "net/lobby/TaggedFormat.h"

namespace kestrel::net {

void TaggedFormat::Fail(const std::string& message) { throw TaggedFormatError(message); }

}  // namespace kestrel::net
