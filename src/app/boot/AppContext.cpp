#include "app/boot/AppContext.h"

#include <utility>

#include "app/boot/AppBinding.h"
#include "app/boot/ErrorReporter.h"
#include "app/boot/MusicState.h"
#include "app/boot/SceneFlow.h"
#include "app/boot/ScriptCipherSettings.h"
#include "app/boot/ScriptEvents.h"
#include "app/resources/ResourceManager.h"
#include "battle/DelayedCall.h"
#include "core/AppEventQueue.h"
#include "core/GameObjectUtil.h"
#include "core/Log.h"
#include "engine/Debug.h"
#include "engine/Resources.h"
#include "net/crypto/Cipher.h"
#include "script/LuaCallbacks.h"
#include "script/LuaError.h"
#include "script/LuaHost.h"
#include "script/LuaRefs.h"

namespace kestrel::app {

namespace {

// No voice backend is attached at start-up; the voice controller brings its
// own port when it takes over the queue's voice events.
class NoVoicePort final : public IVoiceChatPort {
 public:
  void StartVoiceSession() override {}
  void SetSpeakerOn(bool) override {}
  void SetMicOn(bool) override {}
  void SetPlayerMuted(int64_t, bool) override {}
  void ResetVoiceSession() override {}
  void PauseSpeaker() override {}
  void PauseMic() override {}
  void ResumeSpeaker() override {}
  void ResumeMic() override {}
  void ReapplyStoredToggles() override {}
};

NoVoicePort& VoicePort() {
  static NoVoicePort port;
  return port;
}

int& Level() {
  static int level = -1;
  return level;
}

engine::Ref<engine::GameObject> Instantiate(const engine::Ref<engine::Object>& asset) {
  if (auto* prefab = dynamic_cast<engine::PrefabAsset*>(asset.get())) return prefab->Instantiate();
  if (auto* go = dynamic_cast<engine::GameObject*>(asset.get())) {
    return engine::Object::Instantiate(engine::Ref<engine::GameObject>(go));
  }
  return nullptr;
}

/// A persistent prefab through the resource manager (held for the whole run).
engine::Ref<engine::GameObject> InstantiatePersistent(const char* path) {
  return Instantiate(ResourceManager::GetInstance().Load(path, AssetType::GameObjectType()));
}

/// A prefab of the built-in resources.
engine::Ref<engine::GameObject> InstantiateBuiltin(const char* path) {
  return Instantiate(engine::Resources::Load<engine::PrefabAsset>(path));
}

void MakePersistent(const engine::Ref<engine::GameObject>& go) {
  engine::Object::DontDestroyOnLoad(engine::Ref<engine::Object>(go.get()));
}

}  // namespace

AppContext::AppContext() : delayedTick_(&battle::DelayedCall::Tick) {}
AppContext::~AppContext() = default;

int AppContext::DetailLevel() { return Level(); }

engine::EnumeratorPtr AppContext::Init() { return InitRoutine().Share(); }

engine::Routine AppContext::InitRoutine() {
  AppBinding::Register();
  settings_ = engine::Resources::Load<RootSettings>(RootSettings::kResourcePath);
  if (!settings_) throw std::runtime_error(std::string("application context: the root settings asset '") +
                                           RootSettings::kResourcePath + "' is missing");
  // Before any script file is read.
  ScriptCipherSettings::Apply();
  net::crypto::CipherFacade::Init(settings_->CipherMode);

  root_ = engine::GameObject::Create(kRootName);
  MakePersistent(root_);
  GameObjectUtil::GetOrAddComponent<RootMarker>(root_);
  root_->AddComponent<ErrorReporter>();
  root_->AddComponent<ScriptEvents>();
  root_->AddComponent<ScriptNotifier>();

  eventQueue_ = std::make_unique<AppEventQueue>(VoicePort(), [] { return 0u; });
  BootScripts();
  co_yield nullptr;
}

void AppContext::BootScripts() {
  script::LuaHost& host = script::LuaHost::GetInstance();
  host.DoString(kBootChunk, kChunkName);
  if (std::shared_ptr<script::LuaFunctionRef> init = host.GetFunction(kInitFunction); init && !init->IsNull()) {
    init->Call({AppBinding::ContextValue(*this)});
    init->Dispose();
  }
  host.DoString(kMainChunk, kChunkName);
  scriptTick_ = host.GetFunction(kTickFunction);
  if (scriptTick_ && scriptTick_->IsNull()) scriptTick_ = nullptr;
}

void AppContext::Release() {
  if (root_) engine::Object::DestroyImmediate(engine::Ref<engine::Object>(root_.get()));
  root_ = nullptr;
  scriptTick_ = nullptr;
  netHandler_ = nullptr;
  eventQueue_.reset();
  scriptsBound_ = false;
  ScriptEvents::SetSender(nullptr);
  ScriptNotifier::SetSender(nullptr);
}

void AppContext::Update() {
  if (scriptTick_) {
    try {
      scriptTick_->Call({});
    } catch (const std::exception& e) {
      Log::ErrorConcat(kTickErrorLabel, e.what());
    }
  }
  if (delayedTick_) {
    try {
      delayedTick_();
    } catch (const std::exception& e) {
      Log::ErrorConcat(kDelayedErrorLabel, e.what());
    }
  }
}

engine::Ref<RootSettings> AppContext::GetSettings() {
  if (!settings_) settings_ = engine::Resources::Load<RootSettings>(RootSettings::kResourcePath);
  return settings_;
}

void AppContext::PostStart() {
  engine::Debug::SetFilterLogType(engine::LogType::Error);
  engine::Ref<RootSettings> settings = GetSettings();
  if (settings && settings->DetailLevel >= 0) Level() = settings->DetailLevel;
  if (!prefabsCreated_) CreatePersistentPrefabs();
  if (settings && settings->DebugPanel) {
    if (engine::Ref<engine::GameObject> panel = InstantiateBuiltin(kDebugPanelPath)) {
      panel->SetName(kDebugPanelPath);
      GameObjectUtil::GetOrAddComponent<RootMarker>(panel);
    }
  }
  SceneFlow::GetInstance().SwitchTo(SceneFlow::kLobby, [this] { OnSceneReady(); });
}

void AppContext::CreatePersistentPrefabs() {
  if (engine::Ref<engine::GameObject> a = InstantiatePersistent(kPersistentPrefabA)) {
    a->SetName(kPersistentNameA);
    MakePersistent(a);
  }
  if (engine::Ref<engine::GameObject> b = InstantiatePersistent(kPersistentPrefabB)) {
    b->SetName(kPersistentNameB);
    MusicState::Init(b);
    MusicState::PostSoundEvent(MusicState::kStartEvent);
    MakePersistent(b);
  }
  prefabsCreated_ = true;
}

void AppContext::OnSceneReady() {
  ++scenesReady_;
  BindScripts();
}

void AppContext::BindScripts() {
  script::LuaHost& host = script::LuaHost::GetInstance();
  host.DoString(kBindChunk, kChunkName);
  std::shared_ptr<script::LuaTableRef> net = host.GetTable(kNetTable);
  netHandler_ = net && !net->IsNull() ? net->GetFunction(kNetFunction) : nullptr;
  script::LuaCallbacks::Init();
  AppBinding::InstallEventSenders();
  if (net && !net->IsNull()) net->Dispose();
  scriptsBound_ = true;
}

void AppContext::ResetSessionState() { script::LuaHost::GetInstance().DoString(kResetChunk, kChunkName); }

}  // namespace kestrel::app
