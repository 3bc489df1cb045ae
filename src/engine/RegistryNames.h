#pragma once
// The names registered so far with the component and settings-asset
// registries, sorted: for checks that compare the registries with the tree.

#include <string>
#include <vector>

namespace kestrel::engine {

std::vector<std::string> RegisteredComponentNames();
std::vector<std::string> RegisteredSettingsNames();

}  // namespace kestrel::engine
