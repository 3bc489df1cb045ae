#pragma once
// The reader of a string cell that the generated units' parsers call: the
// text goes straight into the row's field, without a string in between.

#include <string>

#include "core/StreamReadUtil.h"

namespace kestrel::config {

/// Replaces `out` with the cell's text; the same checks and decoding as
/// StreamReadUtil::ReadString (malformed UTF-8 becomes U+FFFD).
void ReadStringCell(ByteStream& s, std::string& out);

}  // namespace kestrel::config
