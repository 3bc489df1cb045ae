#pragma once
// Fills the start-up hooks of lower libraries whose other side lives in the
// application: the game's ports to the interface (hints, views, texts and
// sound cues), the resource manager behind the session's asset provider and
// the view preload settings, the installed bundle list behind the bundle
// cache, the sound facade behind the animator sound trigger, the music
// emitter behind the interface sounds, the battle session's team behind the
// roster's local side, the engine's reachability behind the
// host lookup, the built-in text assets behind the script loader, the
// resource manager behind the word filter's list, the server clock and the
// device behind the script helpers, the voice chat controller and the
// signed-in player's id behind the voice event queue, the game's script API,
// and the built-in console prefab behind the log console.
// ClientBoot::Configure installs them; installing twice is harmless.

#include <memory>
#include <string>
#include <vector>

namespace kestrel::app {

class ResourceAssetSource;

class Wiring {
 public:
  static void Install();

  /// Names of the bundles the update flow installed: the entries of its bundle
  /// list whose file is in the installed bundle folder. A missing list names
  /// none; an unreadable one is logged and names none.
  static std::vector<std::string> InstalledBundles();
  /// Where the update flow puts downloaded bundles.
  static std::string InstalledBundleRoot();

  /// The asset source installed into the session's asset provider.
  static std::shared_ptr<ResourceAssetSource> AssetSource();
};

}  // namespace kestrel::app
