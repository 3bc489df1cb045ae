#pragma once
// Module 106. Loads engine scenes by name: a scene of the build list, or one
// stored in an asset bundle (the bundle and its dependencies are loaded first
// through the bundle cache). Each lower-cased name has one counted request:
// every load counts +1, every scene-loaded event whose scene name contains the
// key counts -1 (the first key in insertion order wins), and at 0 the request
// gives its bundle back and is forgotten. A load the engine refuses (unknown
// scene, bad data) counts itself down at once, and its wait ends, so a failed
// load never holds a request or a waiting coroutine. Main thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/IModule.h"
#include "core/Singleton.h"
#include "engine/Enumerator.h"
#include "engine/SceneManager.h"

namespace kestrel::app {

class BundleIndex;
class BundleRecord;
class SceneRequestWait;

class SceneRequest : public std::enable_shared_from_this<SceneRequest> {
 public:
  virtual ~SceneRequest() = default;

  /// 1 when done, else the scene operation's progress, else 0.
  virtual float Progress();
  virtual bool IsDone() const { return RequestDone; }
  virtual void SetDone(bool done) { RequestDone = done; }
  /// Loads at once; the loaded scene, invalid when the engine refused it.
  virtual engine::Scene Load() = 0;
  virtual std::shared_ptr<SceneRequestWait> LoadAsync() = 0;
  virtual void Dispose() {}
  virtual void Update();

  std::shared_ptr<engine::AsyncOperation> SceneOperation;
  engine::LoadSceneMode LoadMode = engine::LoadSceneMode::Single;
  std::string RequestSceneName;
  int RequestCount = 0;
  bool RequestDone = false;
  /// Asynchronous starts the engine refused since the loader last looked.
  int FailedStarts = 0;

 protected:
  /// Starts the engine's asynchronous load; a refusal ends the request.
  void StartSceneOperation();
};

/// A scene of the build list.
class PlainSceneRequest final : public SceneRequest {
 public:
  engine::Scene Load() override;
  std::shared_ptr<SceneRequestWait> LoadAsync() override;
};

/// A scene stored in an asset bundle.
class BundleSceneRequest final : public SceneRequest {
 public:
  /// 1 when done; 0.5 + 0.5 x the scene operation once it runs; else 0.5 x the bundle's progress.
  float Progress() override;
  engine::Scene Load() override;
  std::shared_ptr<SceneRequestWait> LoadAsync() override;
  void Dispose() override;
  void Update() override;

  std::shared_ptr<BundleRecord> SceneBundle;  ///< null when the bundle record could not be built
  engine::EnumeratorPtr BundleStep;

 private:
  engine::Routine RunBundleStep();
};

/// Keeps a coroutine waiting while its request is not done.
class SceneRequestWait final : public engine::CustomYieldInstruction {
 public:
  explicit SceneRequestWait(std::shared_ptr<SceneRequest> request) : request_(std::move(request)) {}
  bool IsDone() const { return request_->IsDone(); }
  float Progress() const { return request_->Progress(); }
  bool keepWaiting() override { return !IsDone(); }

 private:
  std::shared_ptr<SceneRequest> request_;
};

class ISceneRequestFactory {
 public:
  virtual ~ISceneRequestFactory() = default;
  virtual std::shared_ptr<SceneRequest> CreateRequest(const std::string& key, engine::LoadSceneMode mode) = 0;
};

class SceneRequestFactory final : public ISceneRequestFactory {
 public:
  /// A factory over the bundle cache's current index.
  static std::unique_ptr<SceneRequestFactory> Create();
  explicit SceneRequestFactory(const BundleIndex* index) : FactoryIndex(index) {}

  /// A bundle request when the index stores `key` as a scene, else a plain one.
  std::shared_ptr<SceneRequest> CreateRequest(const std::string& key, engine::LoadSceneMode mode) override;

  const BundleIndex* FactoryIndex;
};

class SceneLoader final : public Singleton<SceneLoader>, public ModuleBase {
 public:
  static constexpr int kModuleId = 106;

  engine::EnumeratorPtr Init() override;
  void Update() override;
  void Release() override;

  /// Loads at once; the scene, invalid when the engine refused it (logged).
  engine::Scene LoadScene(const std::string& sceneName,
                          engine::LoadSceneMode mode = engine::LoadSceneMode::Single);
  /// Starts loading; the wait ends when the scene is loaded or was refused.
  std::shared_ptr<SceneRequestWait> LoadSceneAsync(const std::string& sceneName,
                                                   engine::LoadSceneMode mode = engine::LoadSceneMode::Single);

  /// The request of a name (any case), or null (tests, diagnostics).
  std::shared_ptr<SceneRequest> FindRequest(const std::string& sceneName) const;
  int GetRequestCount() const { return static_cast<int>(RequestsByName.size()); }
  int GetPendingCount() const { return static_cast<int>(PendingRequests.size()); }

 private:
  friend class Singleton<SceneLoader>;
  SceneLoader() = default;

  engine::Routine InitRoutine();
  std::shared_ptr<SceneRequest> GetOrCreateRequest(const std::string& sceneName, engine::LoadSceneMode mode);
  void OnSceneLoaded(engine::Scene scene);
  /// The first key the lower-cased scene name contains, or null.
  const std::string* FindKey(const std::string& sceneName) const;
  /// One count down; at 0 the request is disposed and forgotten.
  void CountDown(const std::shared_ptr<SceneRequest>& request);
  void RemoveListener();

  std::vector<std::shared_ptr<SceneRequest>> PendingRequests;
  // Insertion order decides which key a scene name matches first.
  std::vector<std::pair<std::string, std::shared_ptr<SceneRequest>>> RequestsByName;
  std::unique_ptr<ISceneRequestFactory> RequestFactory;
  int loadedToken_ = 0;
};

}  // namespace kestrel::app
