// kestrel-encipher: enciphers script files with the script cipher (or, with
// --decipher, deciphers them), using key, IV and mode from a settings file
// and/or the command line. A folder is worked file by file into a mirrored
// output folder. Outputs are replaced only once complete.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/Debug.h"
#include "net/crypto/Cipher.h"
#include "net/crypto/CipherSettings.h"

namespace fs = std::filesystem;
using namespace kestrel::net::crypto;

namespace {

// Merges a settings file and command line options into one set of cipher settings, then passes a
// single file, or each matching file of a folder, through the cipher facade. ParseArgs() fills
// Options, main() merges and configures, and WorkFile() reads, converts and writes one file. The
// facade keeps its settings as process-wide state, so Configure() and Init() have to run before
// the first WorkFile(). The exit code is 0 for success or help, 1 when WorkFile() reports a
// failure or the folder cannot be listed, and 2 for bad arguments or settings.
constexpr const char* kUsage =
    "usage: kestrel-encipher [options] INPUT OUTPUT\n"
    "  INPUT a file: OUTPUT is the enciphered file.\n"
    "  INPUT a folder: every file below it ending in the suffix is written to the\n"
    "  same relative path below the OUTPUT folder.\n"
    "options:\n"
    "  --settings FILE  the client's script cipher settings asset\n"
    "                   (data/Resources/settings/ScriptCipher.asset), or JSON with\n"
    "                   \"key\", \"iv\" (32 hex digits each) and \"mode\"\n"
    "  --key HEX        AES-128 key, 32 hex digits (overrides the settings file)\n"
    "  --iv HEX         CBC IV, 32 hex digits (overrides the settings file)\n"
    "  --mode N         0 enciphers; any other mode copies bytes as they are\n"
    "  --suffix S       file suffix taken from a folder (default .lua; \"\" for all)\n"
    "  --decipher       decipher instead (to check enciphered files)\n"
    "  --quiet          no line per file\n"
    "Command lines are visible to other users of the machine: prefer --settings\n"
    "for key material.\n";

// The optional members keep "not given" apart from any real value: --mode 0 replaces the mode from
// the settings file, while leaving --mode out keeps it.
struct Options {
  std::optional<fs::path> settingsFile;
  std::optional<std::string> keyHex, ivHex;
  std::optional<int32_t> mode;
  std::string suffix = ".lua";
  bool decipher = false;
  bool quiet = false;
  fs::path input, output;
};

// A file that cannot be opened returns false with out untouched; an empty file is no error and
// gives empty bytes.
bool ReadFile(const fs::path& p, Bytes& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes to a neighbour first, for example out/a.lua.partial, and renames it to out/a.lua. Both
// lie in the same folder, so the rename does not have to cross file systems.
bool WriteReplacing(const fs::path& p, const Bytes& bytes) {
  std::error_code ec;
  // The error code is not looked at here: if the folder is still missing, opening the temporary
  // file fails and the stream check below catches it.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  fs::path temp = p;
  temp += ".partial";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check because buffered bytes may reach the disk only now, so a full disk
    // can first show here. The same check covers a failed open, and the file is no longer open
    // when it is renamed.
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, p, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}

// The whole input is read and its stream closed before anything is written, so input and output
// may be the same path. A CipherError returns before the write, leaving an existing output as it
// was.
bool WorkFile(const Options& o, const fs::path& in, const fs::path& out) {
  Bytes data;
  if (!ReadFile(in, data)) {
    std::fprintf(stderr, "kestrel-encipher: cannot read %s\n", in.string().c_str());
    return false;
  }
  Bytes result;
  try {
    result = o.decipher ? CipherFacade::Decrypt(std::move(data), in.string()) : CipherFacade::Encrypt(std::move(data));
  } catch (const CipherError& e) {
    std::fprintf(stderr, "kestrel-encipher: %s\n", e.what());
    return false;
  }
  if (!WriteReplacing(out, result)) {
    std::fprintf(stderr, "kestrel-encipher: cannot write %s\n", out.string().c_str());
    return false;
  }
  if (!o.quiet) std::printf("%s -> %s\n", in.string().c_str(), out.string().c_str());
  return true;
}

// Returns -1 to carry on, or the exit code to stop with: 0 after help, 2 after an error. Options
// and paths may be mixed in any order, and a repeated option keeps its last value.
int ParseArgs(int argc, char** argv, Options& o) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Advances the loop's own index, so the value is not parsed again as an option. It is taken as
    // it stands, even when it starts with "--"; only a missing one gives nullptr.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kestrel-encipher: %s needs a value\n", name);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--settings") {
      const char* v = value("--settings");
      if (!v) return 2;
      o.settingsFile = v;
    } else if (a == "--key") {
      const char* v = value("--key");
      if (!v) return 2;
      o.keyHex = v;
    } else if (a == "--iv") {
      const char* v = value("--iv");
      if (!v) return 2;
      o.ivHex = v;
    } else if (a == "--mode") {
      const char* v = value("--mode");
      if (!v) return 2;
      char* end = nullptr;
      const long m = std::strtol(v, &end, 10);
      // An empty text fails on the first test, "3x" on the leftover character, and 3000000000 on
      // the range where long has 64 bits, before the cast could change it.
      if (!*v || *end || m < INT32_MIN || m > INT32_MAX) {
        std::fprintf(stderr, "kestrel-encipher: --mode needs an integer\n");
        return 2;
      }
      o.mode = static_cast<int32_t>(m);
    } else if (a == "--suffix") {
      const char* v = value("--suffix");
      if (!v) return 2;
      o.suffix = v;
    } else if (a == "--decipher") {
      o.decipher = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "kestrel-encipher: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else {
      // Anything not starting with "--" ends up here, so "-q in out" yields three entries and
      // fails the count below.
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  o.input = positional[0];
  o.output = positional[1];
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int rc = ParseArgs(argc, argv, o); rc >= 0) return rc;
  // Cipher failures are reported here, once per file.
  kestrel::engine::Debug::SetLogEnabled(false);

  CipherSettings settings;
  if (o.settingsFile) {
    std::string error;
    auto loaded = CipherSettings::LoadFile(*o.settingsFile, &error);
    if (!loaded) {
      std::fprintf(stderr, "kestrel-encipher: %s\n", error.c_str());
      return 2;
    }
    settings = *loaded;
  }
  // Runs after the settings file is loaded, so --key replaces just the key and leaves the file's
  // IV and mode alone.
  if (o.keyHex && !CipherSettings::ParseHex(*o.keyHex, settings.key)) {
    std::fprintf(stderr, "kestrel-encipher: --key needs 32 hex digits\n");
    return 2;
  }
  if (o.ivHex && !CipherSettings::ParseHex(*o.ivHex, settings.iv)) {
    std::fprintf(stderr, "kestrel-encipher: --iv needs 32 hex digits\n");
    return 2;
  }
  if (o.mode) settings.mode = *o.mode;
  CipherFacade::Configure(settings);
  CipherFacade::Init(settings.mode);

  std::error_code ec;
  // A path that does not exist is no directory either, so it goes to WorkFile(), which reports
  // that it cannot be read. The suffix is not applied to a single file.
  if (!fs::is_directory(o.input, ec)) {
    return WorkFile(o, o.input, o.output) ? 0 : 1;
  }
  int failures = 0;
  // The list is completed before any file is written; otherwise outputs placed below the input
  // folder could turn up in the running walk. A listing error also stops the run before the first
  // file is converted.
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(o.input, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const std::string name = it->path().filename().string();
    // The length test comes first because the subtraction is unsigned and would wrap for a name
    // shorter than the suffix. For "a.lua" it compares from position 5 - 4 = 1, and case matters.
    if (name.size() < o.suffix.size() || name.compare(name.size() - o.suffix.size(), o.suffix.size(), o.suffix) != 0) {
      continue;
    }
    files.push_back(it->path());
  }
  if (ec) {
    std::fprintf(stderr, "kestrel-encipher: cannot list %s: %s\n", o.input.string().c_str(), ec.message().c_str());
    return 1;
  }
  for (const fs::path& f : files) {
    // The path below the input folder is kept, so in/sub/a.lua becomes out/sub/a.lua. A failure is
    // counted and the remaining files are still worked.
    if (!WorkFile(o, f, o.output / fs::relative(f, o.input))) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
