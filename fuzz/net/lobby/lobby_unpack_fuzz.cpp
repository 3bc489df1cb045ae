// Unpacks arbitrary bytes; whatever unpacks must pack and unpack back to itself.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/lobby/TaggedFormat.h"
#include "net/lobby/ZeroPacker.h"

// Only the first unpack may throw TaggedFormatError. The second one at the end sits outside the
// try, so an error from the packer's own output escapes and fails the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  kestrel::net::ZeroPacker packer;
  std::vector<uint8_t> unpacked;
  try {
    unpacked = packer.Unpack(bytes);
  } catch (const kestrel::net::TaggedFormatError&) {
    return 0;
  }
  std::vector<uint8_t> packed = packer.Pack(unpacked);
  if (static_cast<int64_t>(packed.size()) > kestrel::net::ZeroPacker::PackedBound(static_cast<int64_t>(unpacked.size()))) {
    std::abort();
  }
  // Compared with the unpacked bytes, not with the input, so an input that is packed differently
  // from what Pack writes still passes.
  if (packer.Unpack(packed) != unpacked) std::abort();
  return 0;
}
