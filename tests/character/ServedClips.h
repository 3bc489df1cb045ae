#pragma once
// Animation clips served to the items through the asset provider, under the
// items' animation folder, for as long as the holder lives.

#include <memory>
#include <string>
#include <vector>

#include "character/core/Equipment.h"
#include "engine/AnimationClip.h"
#include "session/AssetProvider.h"
#include "support/AssetTableSource.h"

namespace kestrel::character::testing {

struct ServedClips {
  ServedClips() { session::AssetProvider::GetInstance().SetSource(assets); }
  ~ServedClips() { session::AssetProvider::GetInstance().SetSource(nullptr); }
  ServedClips(const ServedClips&) = delete;
  ServedClips& operator=(const ServedClips&) = delete;

  /// A clip served under `path` in the animation folder.
  std::shared_ptr<engine::AnimationClip> Clip(const std::string& path) {
    auto clip = engine::AnimationClip::Create(path, 1.0f);
    clips.push_back(clip);
    assets->assets[session::AssetPath::Combine("models", "", path)] =
        engine::Ref<engine::Object>(clip.get());
    return clip;
  }

  std::shared_ptr<kestrel::testing::AssetTableSource> assets = std::make_shared<kestrel::testing::AssetTableSource>();
  std::vector<std::shared_ptr<engine::AnimationClip>> clips;
};

}  // namespace kestrel::character::testing
