// kestrel-bundlebuild <asset folder> <output folder> [manifest bundle name]
//
// Every subfolder of the asset folder is one bundle named after it; every file
// below it is one asset. An optional "deps.txt" in a bundle folder lists the
// bundles it depends on, one a line. Type names come from the extension:
// .prefab GameObject, .asset ScriptableObject, .scene Scene, .mesh Mesh,
// .mat Material, .model ModelAsset, .sprite Sprite, anything else TextAsset. Asset path keys are the paths below the bundle folder, lower case
// and without extension. A scene is keyed that way too (the battle asks for its map
// as "Maps/<name>/<name>") and also by its lower-cased name alone, which the scene
// flow's states ask for; a name two scenes share stays with the first one in the sorted
// walk, and a name that is another scene's path key stays that scene's.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/AssetBundleIndex.h"
#include "engine/AssetBundleManifest.h"
#include "engine/AssetBundleWriter.h"

namespace fs = std::filesystem;
using namespace kestrel::engine;

namespace {
std::string Lower(std::string s) {
  for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return s;
}
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
bool WriteAll(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
std::string TypeOf(const fs::path& p) {
  std::string ext = Lower(p.extension().string());
  if (ext == ".prefab") return "GameObject";
  if (ext == ".asset") return "ScriptableObject";
  if (ext == ".scene") return "Scene";
  if (ext == ".mesh") return "Mesh";
  if (ext == ".mat") return "Material";
  if (ext == ".model") return "ModelAsset";
  if (ext == ".sprite") return "Sprite";
  return "TextAsset";
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: kestrel-bundlebuild <asset folder> <output folder> [manifest bundle name]\n");
    return 2;
  }
  const fs::path input = argv[1], output = argv[2];
  const std::string manifestName = argc == 4 ? argv[3] : "main";
  std::vector<fs::path> folders;
  for (const auto& e : fs::directory_iterator(input)) {
    if (e.is_directory()) folders.push_back(e.path());
  }
  std::sort(folders.begin(), folders.end());
  AssetBundleManifest::Bundles manifest;
  std::vector<AssetBundleIndexEntry> index;
  struct Bundle {
    fs::path folder;
    std::string name;
    std::vector<fs::path> files;
  };
  std::vector<Bundle> bundles;
  for (const fs::path& folder : folders) {
    const std::string bundle = Lower(folder.filename().string());
    if (!IsSafeBundlePath(bundle) || bundle == manifestName) {
      std::fprintf(stderr, "bad bundle name: %s\n", bundle.c_str());
      return 1;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      if (e.is_regular_file() && e.path() != folder / "deps.txt") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    bundles.push_back({folder, bundle, std::move(files)});
  }
  auto keyOf = [](const fs::path& f, const fs::path& folder) {
    const std::string rel = fs::relative(f, folder).generic_string();
    return Lower(rel.rfind('.') == std::string::npos ? rel : rel.substr(0, rel.rfind('.')));
  };
  // Every scene's path key first, so a name key never takes a key some scene is asked for by its
  // path, whichever bundle or folder comes first.
  std::set<std::string> scenePathKeys;
  for (const Bundle& b : bundles) {
    for (const fs::path& f : b.files) {
      if (TypeOf(f) != "Scene") continue;
      const std::string key = keyOf(f, b.folder);
      if (!scenePathKeys.insert(key).second) {
        std::fprintf(stderr, "%s: another scene is already indexed as %s\n", f.string().c_str(), key.c_str());
        return 1;
      }
    }
  }
  std::set<std::string> sceneNameKeys;
  for (const Bundle& b : bundles) {
    std::vector<std::string> deps;
    if (fs::exists(b.folder / "deps.txt")) {
      std::ifstream in(b.folder / "deps.txt");
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) deps.push_back(Lower(line));
      }
    }
    AssetBundleWriter writer(b.name);
    for (const fs::path& f : b.files) {
      const std::string rel = fs::relative(f, b.folder).generic_string();
      const std::string type = TypeOf(f);
      const bool scene = type == "Scene";
      const std::string assetName = scene ? f.stem().string() : rel;
      std::string error;
      if (!writer.Add(assetName, type, ReadAll(f), &error)) {
        std::fprintf(stderr, "%s: %s\n", f.string().c_str(), error.c_str());
        return 1;
      }
      index.push_back({b.name, assetName, keyOf(f, b.folder), type});
      const std::string nameKey = Lower(assetName);
      if (scene && !scenePathKeys.contains(nameKey) && sceneNameKeys.insert(nameKey).second)
        index.push_back({b.name, assetName, nameKey, type});
    }
    auto bytes = writer.Build();
    if (!WriteAll(output / b.name, std::string(bytes.begin(), bytes.end()))) return 1;
    manifest.emplace_back(b.name, std::move(deps));
  }
  const std::string manifestText = AssetBundleManifest::Write(manifest);
  std::string error;
  if (!AssetBundleManifest::Parse({reinterpret_cast<const uint8_t*>(manifestText.data()), manifestText.size()}, error)) {
    std::fprintf(stderr, "manifest: %s\n", error.c_str());
    return 1;
  }
  const std::string indexText = AssetBundleIndex::Write(index);
  std::vector<AssetBundleIndexEntry> check;
  if (!AssetBundleIndex::Parse({reinterpret_cast<const uint8_t*>(indexText.data()), indexText.size()}, check, error)) {
    std::fprintf(stderr, "index: %s\n", error.c_str());
    return 1;
  }
  AssetBundleWriter m(manifestName);
  m.Add("AssetBundleManifest", std::string(AssetBundleManifest::kTypeName), manifestText);
  auto mb = m.Build();
  if (!WriteAll(output / manifestName, std::string(mb.begin(), mb.end())) ||
      !WriteAll(output / "bundleindex.txt", indexText)) {
    return 1;
  }
  std::printf("%zu bundles, %zu assets\n", manifest.size(), index.size());
  return 0;
}
