#pragma once
// Scenes by build index and by name, loaded from scene files (serialized
// assets, see SerializedAsset.h).
//
// The build list names the scene files; index 0 is the start scene. A single
// load unloads every loaded scene except the persistent one (objects marked
// DontDestroyOnLoad live there) and makes the new scene active; an additive
// load keeps the loaded scenes and the active one. New game objects go to the
// active scene, or to the scene being built while a load instantiates it.
//
// LoadScene loads at once: the file is read, the old scenes are unloaded, the
// objects are built and woken (Awake, OnEnable) and then sceneLoaded is raised.
// LoadSceneAsync reads the file at once and activates the scene at the start
// of a later frame (before fixed steps and Update), as soon as
// allowSceneActivation is true; loads activate in request order. A name that
// is not in the build list is looked up among the scenes of the loaded asset
// bundles (by asset name; the scene is named by it, build index -1). A scene
// found in neither, or whose data cannot be read, is refused with a logged
// error before anything is unloaded: LoadScene gives an invalid Scene,
// LoadSceneAsync null. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Scene.h"

namespace kestrel::engine {

enum class LoadSceneMode { Single = 0, Additive = 1 };

class SceneManager {
 public:
  using LoadedHandler = std::function<void(Scene, LoadSceneMode)>;
  using UnloadedHandler = std::function<void(Scene)>;
  using ActiveChangedHandler = std::function<void(Scene previous, Scene next)>;

  // Build list.
  static void SetBuildScenes(std::vector<std::filesystem::path> scenePaths);
  /// Reads a build list file: {"scenes": ["start.scene", ...]}, paths relative
  /// to the file's folder. False (with an error logged) when unreadable.
  static bool LoadBuildList(const std::filesystem::path& listFile);
  static int sceneCountInBuildSettings();
  /// The build index of a scene name or path, -1 when it is not listed. A name
  /// matches without case when no name or path matches exactly.
  static int GetBuildIndex(std::string_view nameOrPath);

  // Loading.
  static Scene LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static Scene LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  /// Destroys the scene's objects and forgets it. The last loaded scene cannot
  /// be unloaded; null (with an error) then or for an invalid scene.
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);
  /// A new empty loaded scene (not in the build list); invalid when the name is taken.
  static Scene CreateScene(std::string_view name);

  // Loaded scenes (the persistent scene is not counted).
  static Scene GetActiveScene();
  /// False (with an error) when the scene is not loaded.
  static bool SetActiveScene(Scene scene);
  static int sceneCount();
  static Scene GetSceneAt(int index);
  static Scene GetSceneByName(std::string_view name);
  static Scene GetSceneByBuildIndex(int buildIndex);
  /// The scene that DontDestroyOnLoad objects live in.
  static Scene GetPersistentScene();

  /// Moves a root object (and its children) to another loaded scene; moving it
  /// out of the persistent scene ends its persistence. Errors are logged.
  static void MoveGameObjectToScene(Ref<GameObject> gameObject, Scene scene);

  // Events (process-wide, raised on the main thread). Tokens remove them.
  static int AddSceneLoaded(LoadedHandler handler);
  static void RemoveSceneLoaded(int token);
  static int AddSceneUnloaded(UnloadedHandler handler);
  static void RemoveSceneUnloaded(int token);
  static int AddActiveSceneChanged(ActiveChangedHandler handler);
  static void RemoveActiveSceneChanged(int token);
};

}  // namespace kestrel::engine
