/*
 * Turns scene names into counted requests and steps them until the engine has loaded the scene. A
 * load call lower-cases the name and reuses its request or has the factory build one; it then
 * loads at once, or joins the pending list that Update walks each pass. Counts rise in
 * GetOrCreateRequest and fall in CountDown, which is reached from the scene-loaded listener or
 * from a refused start. Init installs that listener, so successful loads are counted down only
 * between Init and Release.
 */
#include "app/resources/SceneLoader.h"

#include <algorithm>

#include "app/resources/BundleCache.h"
#include "core/Log.h"
#include "engine/AssetBundle.h"

namespace kestrel::app {

namespace {
// Changes A to Z only and leaves other bytes alone, so the result does not depend on the locale:
// "Town_A" becomes "town_a".
std::string Lower(const std::string& s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}
}  // namespace

// ---- requests ----

float SceneRequest::Progress() {
  if (RequestDone) return 1.0f;
  return SceneOperation ? SceneOperation->progress() : 0.0f;
}

// Does nothing until an operation exists, which keeps a bundle request pending while its bundle
// still loads.
void SceneRequest::Update() {
  if (!RequestDone && SceneOperation && SceneOperation->isDone()) {
    SceneOperation.reset();
    RequestDone = true;
  }
}

void SceneRequest::StartSceneOperation() {
  SceneOperation = engine::SceneManager::LoadSceneAsync(RequestSceneName, LoadMode);
  if (SceneOperation) return;
  // The engine logged why; without an operation the request would never finish.
  Log::Error("SceneLoader: the scene '" + RequestSceneName + "' could not be loaded");
  RequestDone = true;
  // The request cannot lower its own count, so it leaves a tally that the loader works off after
  // LoadAsync and after each Update.
  ++FailedStarts;
}

engine::Scene PlainSceneRequest::Load() { return engine::SceneManager::LoadScene(RequestSceneName, LoadMode); }

std::shared_ptr<SceneRequestWait> PlainSceneRequest::LoadAsync() {
  // A reused request may be done from an earlier load; without this the new wait would end at
  // once. A refused start sets the flag again, and the wait then ends on its first check.
  RequestDone = false;
  StartSceneOperation();
  return std::make_shared<SceneRequestWait>(shared_from_this());
}

float BundleSceneRequest::Progress() {
  if (RequestDone) return 1.0f;
  // The bundle fills the first half and the scene the second: a bundle at 0.4 shows 0.2, a scene
  // operation at 0.4 shows 0.7.
  if (SceneOperation) return 0.5f + 0.5f * SceneOperation->progress();
  return SceneBundle ? 0.5f * SceneBundle->Progress() : 0.0f;
}

engine::Scene BundleSceneRequest::Load() {
  // The scene's data is in the bundle, so the bundle has to be loaded before the engine is asked
  // for the scene.
  if (SceneBundle) SceneBundle->Load();
  return engine::SceneManager::LoadScene(RequestSceneName, LoadMode);
}

std::shared_ptr<SceneRequestWait> BundleSceneRequest::LoadAsync() {
  RequestDone = false;
  // Its first step runs in the loader's next pass.
  BundleStep = RunBundleStep().Share();
  return std::make_shared<SceneRequestWait>(shared_from_this());
}

engine::Routine BundleSceneRequest::RunBundleStep() {
  if (SceneBundle) SceneBundle->LoadAsync();
  // A missing record cannot load; the engine then looks for the scene itself and reports it.
  while (SceneBundle && !SceneBundle->IsLoaded()) co_yield nullptr;
  // Reached in the pass that finds the bundle loaded. From here Progress follows the scene
  // operation.
  StartSceneOperation();
}

void BundleSceneRequest::Update() {
  if (BundleStep) {
    // Hold the step while it runs: it may end the request.
    engine::EnumeratorPtr step = BundleStep;
    // A LoadAsync made while the step runs would put a new coroutine in BundleStep; the comparison
    // keeps that one from being cleared.
    if (!step->MoveNext() && BundleStep == step) BundleStep.reset();
  }
  // Runs after the step, so an operation it has just started is polled in the same pass.
  SceneRequest::Update();
}

void BundleSceneRequest::Dispose() {
  // The step goes first, so that no later Update resumes it and starts a scene from a bundle
  // already given back.
  BundleStep.reset();
  BundleCache::GetInstance().ReleaseBundle(SceneBundle);
}

// ---- factory ----

std::unique_ptr<SceneRequestFactory> SceneRequestFactory::Create() {
  // The factory keeps a plain pointer to the index without owning it. It is looked up again only
  // when a new factory is created, as Init does.
  return std::make_unique<SceneRequestFactory>(BundleCache::GetInstance().GetIndex());
}

std::shared_ptr<SceneRequest> SceneRequestFactory::CreateRequest(const std::string& key, engine::LoadSceneMode mode) {
  std::shared_ptr<SceneRequest> request;
  // Without an index there is no entry, and the name is treated as a scene of the build list.
  const BundleIndexEntry* entry =
      FactoryIndex ? FactoryIndex->TryGet(key, std::string(engine::AssetBundle::kSceneTypeName)) : nullptr;
  if (entry) {
    auto bundled = std::make_shared<BundleSceneRequest>();
    bundled->SceneBundle = BundleCache::GetInstance().AcquireBundle(entry->BundleName);
    if (!bundled->SceneBundle) {
      Log::Error("SceneLoader: the bundle '" + entry->BundleName + "' of the scene '" + key + "' cannot be used");
    }
    // The engine gets the asset name from the index, while the loader goes on finding the request
    // by its lower-cased key.
    bundled->RequestSceneName = entry->AssetName;
    request = std::move(bundled);
  } else {
    request = std::make_shared<PlainSceneRequest>();
    request->RequestSceneName = key;
  }
  request->LoadMode = mode;
  return request;
}

// ---- loader ----

engine::EnumeratorPtr SceneLoader::Init() { return InitRoutine().Share(); }

engine::Routine SceneLoader::InitRoutine() {
  // A repeated Init would otherwise leave two listeners, and one loaded scene would count down
  // twice.
  RemoveListener();
  loadedToken_ = engine::SceneManager::AddSceneLoaded([this](engine::Scene scene, engine::LoadSceneMode) {
    OnSceneLoaded(scene);
  });
  RequestFactory = SceneRequestFactory::Create();
  co_yield nullptr;
}

void SceneLoader::Release() {
  RemoveListener();
  // Give back the bundles that requests still hold; a restart begins with none.
  for (auto& [key, request] : RequestsByName) request->Dispose();
  RequestsByName.clear();
  PendingRequests.clear();
  RequestFactory.reset();
}

void SceneLoader::RemoveListener() {
  // Token 0 means that no listener is registered, so this can be called at any time and more than
  // once.
  if (loadedToken_ != 0) engine::SceneManager::RemoveSceneLoaded(loadedToken_);
  loadedToken_ = 0;
}

// The mode matters only when the request is created; a reused request keeps the mode it was
// created with.
std::shared_ptr<SceneRequest> SceneLoader::GetOrCreateRequest(const std::string& sceneName,
                                                              engine::LoadSceneMode mode) {
  std::string key = Lower(sceneName);
  auto it = std::find_if(RequestsByName.begin(), RequestsByName.end(), [&](const auto& p) { return p.first == key; });
  std::shared_ptr<SceneRequest> request;
  if (it != RequestsByName.end()) {
    request = it->second;
  } else {
    if (!RequestFactory) RequestFactory = SceneRequestFactory::Create();
    request = RequestFactory->CreateRequest(key, mode);
    RequestsByName.emplace_back(key, request);
  }
  // Two loads of "Town" and "town" share one entry with a count of 2, so it takes two count-downs
  // to release it.
  ++request->RequestCount;
  return request;
}

engine::Scene SceneLoader::LoadScene(const std::string& sceneName, engine::LoadSceneMode mode) {
  std::shared_ptr<SceneRequest> request = GetOrCreateRequest(sceneName, mode);
  engine::Scene scene = request->Load();
  // A refused load raises no scene-loaded event; count it down here.
  if (!scene.IsValid()) CountDown(request);
  return scene;
}

std::shared_ptr<SceneRequestWait> SceneLoader::LoadSceneAsync(const std::string& sceneName,
                                                              engine::LoadSceneMode mode) {
  std::shared_ptr<SceneRequest> request = GetOrCreateRequest(sceneName, mode);
  PendingRequests.push_back(request);
  std::shared_ptr<SceneRequestWait> wait = request->LoadAsync();
  // Each refused start takes back the count added above. The pending entry stays until the next
  // Update finds the request done.
  while (request->FailedStarts > 0) {
    --request->FailedStarts;
    CountDown(request);
  }
  return wait;
}

void SceneLoader::Update() {
  for (size_t i = 0; i < PendingRequests.size(); ++i) {
    // A copy, because CountDown may drop the loader's named entry and the slot itself may be
    // overwritten below.
    std::shared_ptr<SceneRequest> request = PendingRequests[i];
    request->Update();
    // A bundle request starts its scene inside Update, so a refusal can also first show up here.
    while (request->FailedStarts > 0) {
      --request->FailedStarts;
      CountDown(request);
    }
    if (request->IsDone()) {
      // The last one moves into this slot and is stepped in the next pass.
      if (i + 1 < PendingRequests.size()) PendingRequests[i] = std::move(PendingRequests.back());
      PendingRequests.pop_back();
    }
  }
}

// Returns a pointer into RequestsByName, valid only until that list changes. With "town" stored
// before "town_night", the scene "Town_Night" yields "town".
const std::string* SceneLoader::FindKey(const std::string& sceneName) const {
  std::string lowered = Lower(sceneName);
  for (const auto& [key, request] : RequestsByName) {
    if (lowered.find(key) != std::string::npos) return &key;
  }
  return nullptr;
}

void SceneLoader::OnSceneLoaded(engine::Scene scene) {
  std::string name = scene.name();
  if (name.empty()) return;
  const std::string* key = FindKey(name);
  if (!key) return;
  // Compares addresses, not text, to get back to the very entry FindKey chose.
  auto it = std::find_if(RequestsByName.begin(), RequestsByName.end(), [&](const auto& p) { return &p.first == key; });
  CountDown(it->second);
}

void SceneLoader::CountDown(const std::shared_ptr<SceneRequest>& request) {
  auto it = std::find_if(RequestsByName.begin(), RequestsByName.end(),
                         [&](const auto& p) { return p.second == request; });
  if (it == RequestsByName.end()) return;  // already forgotten
  if (--request->RequestCount > 0) return;
  std::shared_ptr<SceneRequest> held = request;  // `request` may refer to the entry erased below
  // Erased before Dispose, so a lookup made during disposal cannot return a request that is giving
  // its bundle back.
  RequestsByName.erase(it);
  held->Dispose();
}

std::shared_ptr<SceneRequest> SceneLoader::FindRequest(const std::string& sceneName) const {
  std::string key = Lower(sceneName);
  for (const auto& [k, request] : RequestsByName) {
    if (k == key) return request;
  }
  return nullptr;
}

}  // namespace kestrel::app
