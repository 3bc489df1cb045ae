/*
 * Gives a test its own scratch folder with byte-exact file access, and locates the source and
 * build trees. The folder is made on construction and deleted on destruction, so paths from it
 * must not outlive the object.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kestrel::testing {

TempDir::TempDir() {
  std::random_device rd;
  std::mt19937_64 rng(rd());
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "kestrel-test-" << std::hex << rng();
    auto p = base / name.str();
    std::error_code ec;
    // False means the name is taken or creation failed; either way another random name is tried,
    // up to 100 times.
    if (std::filesystem::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temp folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(std::string_view rel, std::string_view bytes) const {
  // `rel` must be relative: an absolute path would replace the folder.
  auto p = path_ / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
  return p;
}

std::string TempDir::Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path SourceDir() {
  // The environment variable wins over the path compiled in.
  const char* dir = std::getenv("KESTREL_SOURCE_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::path(KESTREL_TEST_SOURCE_DIR);
}

std::filesystem::path BinaryDir() {
  const char* dir = std::getenv("KESTREL_BINARY_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::path(KESTREL_TEST_BINARY_DIR);
}

}  // namespace kestrel::testing
