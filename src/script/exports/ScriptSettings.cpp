/*
 * Reads the script settings resource and hands the Lua host its module search paths.
 * ApplyScriptSettings registers the type, loads the resource and passes it through OptionsFrom,
 * which keeps only absolute entries of each list.
 */
#include <algorithm>
#include <string_view>
#include <vector>

#include "core/Log.h"
#include "engine/Resources.h"
#include "engine/SerializedFields.h"
#include "script/LuaHost.h"
#include "script/exports/Exports.h"

namespace kestrel::script::exports {
namespace {

// Keeps the absolute templates of a search list.
std::string AbsoluteOnly(std::string_view list, const char* what) {
  std::string kept;
  std::vector<std::string> dropped;
  // Recorded once however often it occurs. "/a/?.lua;;lib/?.lua" keeps "/a/?.lua" and reports ";;"
  // and "lib/?.lua".
  if (list.find(";;") != std::string_view::npos) dropped.emplace_back(";;");
  size_t start = 0;
  while (start < list.size()) {
    // For the last item find gives npos, which the minimum cuts to the list's length.
    size_t end = std::min(list.find(';', start), list.size());
    std::string_view item = list.substr(start, end - start);
    // Absolute means a leading slash; empty items are passed over silently.
    if (!item.empty() && item.front() == '/') {
      if (!kept.empty()) kept += ';';
      kept += item;
    } else if (!item.empty()) {
      dropped.emplace_back(item);
    }
    start = end + 1;
  }
  for (const auto& d : dropped)
    Log::Error(std::string("script settings: ") + what + " entry '" + d + "' is not an absolute path; ignored");
  return kept;
}

}  // namespace

void ScriptSettings::Register() {
  if (engine::ScriptableObjectRegistry::Has(kTypeName)) return;
  engine::ScriptableObjectRegistry::Register<ScriptSettings>(kTypeName);
  engine::SerializedFields::Of<ScriptSettings>(kTypeName)
      .Field("PackagePath", &ScriptSettings::PackagePath)
      .Field("PackageCPath", &ScriptSettings::PackageCPath);
}

// A null resource, an empty list or one with no entry kept leaves that option at its default.
LuaEnvOptions OptionsFrom(const ScriptSettings* settings) {
  LuaEnvOptions options;
  if (!settings) return options;
  if (!settings->PackagePath.empty()) {
    std::string path = AbsoluteOnly(settings->PackagePath, "PackagePath");
    if (!path.empty()) options.packagePath = std::move(path);
  }
  if (!settings->PackageCPath.empty()) {
    std::string cpath = AbsoluteOnly(settings->PackageCPath, "PackageCPath");
    if (!cpath.empty()) options.packageCPath = std::move(cpath);
  }
  return options;
}

void ApplyScriptSettings() {
  // Registration comes before the load, which asks for this type; repeating it does nothing.
  ScriptSettings::Register();
  auto settings = engine::Resources::Load<ScriptSettings>(ScriptSettings::kResourcePath);
  LuaHost::GetInstance().SetOptions(OptionsFrom(settings.get()));
}

}  // namespace kestrel::script::exports
