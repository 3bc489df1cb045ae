#pragma once
// A file that cannot be read is set aside, never overwritten: every damaged
// version stays beside the original as its own numbered copy, so a player's
// data can still be recovered by hand after several bad starts.

#include <filesystem>
#include <system_error>

namespace kestrel::engine {

/// "<file>.corrupt", or "<file>.corrupt.2", ".3" ... when earlier copies are kept there.
std::filesystem::path CorruptCopyPath(const std::filesystem::path& file);

/// Renames `file` to CorruptCopyPath(file) and returns that path; empty, with
/// `error` set, when the file could not be moved (it then stays where it was).
std::filesystem::path KeepDamagedCopy(const std::filesystem::path& file, std::error_code& error);

}  // namespace kestrel::engine
