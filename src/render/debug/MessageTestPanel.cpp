#include "render/debug/MessageTestPanel.h"

#include <optional>
#include <variant>

#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/TypeDescription.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "net/battle/runtime/IBattleMessage.h"
#include "net/channels/IMessageChannelSet.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/TaggedMessage.h"
#include "render/debug/MessageCatalog.h"

namespace kestrel::render {

namespace {

// A whole-number input (surrounding white space allowed), as the parameter rows parse it.
template <class T>
bool ParseInt(const std::string& text, const char* typeName, T& out) {
  std::optional<TextValue> value;
  if (!RequestEntry::ParseValue(typeName, text, value) || !value) return false;
  out = std::get<T>(*value);
  return true;
}

void HideChildren(const engine::Ref<engine::Transform>& container, int from) {
  if (!container) return;
  for (int i = container->childCount() - 1; i >= from; --i) container->GetChild(i)->gameObject()->SetActive(false);
}

std::string InputText(const engine::Ref<engine::InputField>& input) { return input ? input->text() : std::string(); }

}  // namespace

// ---------------------------------------------------------------- level and row

CatalogLevel::CatalogLevel(int level, CatalogNode* node, Callback callback, engine::Ref<engine::GameObject> object)
    : Level(level), Node(node), OnSelected(std::move(callback)) {
  if (!object) return;
  dropdown_ = object->GetComponent<engine::Dropdown>();
  if (!dropdown_) return;
  dropdown_->ClearOptions();
  std::vector<std::string> options{kPlaceholder};
  if (node != nullptr) options.insert(options.end(), node->VisibleNames.begin(), node->VisibleNames.end());
  dropdown_->AddOptions(options);
  token_ = dropdown_->onValueChanged.AddListener([this](int option) { OnOptionChanged(option); });
  // The placeholder, without a change notice for it.
  dropdown_->SetValueWithoutNotify(0);
  dropdown_->RefreshShownValue();
}

CatalogLevel::~CatalogLevel() {
  // A reused level object must not call into a dropped level.
  if (dropdown_ && token_ >= 0) dropdown_->onValueChanged.RemoveListener(token_);
}

void CatalogLevel::OnOptionChanged(int option) {
  if (OnSelected) OnSelected(Level, option);
}

ParamRow::ParamRow(const std::string& name, const std::string& valueType, engine::Ref<engine::GameObject> row)
    : ValueType(valueType) {
  if (!row) return;
  auto part = [&](const char* partName) { return row->transform()->Find(partName); };
  if (auto t = part(kNamePart)) NameLabel = t->gameObject()->GetComponent<engine::Text>();
  if (auto t = part(kTypePart)) TypeLabel = t->gameObject()->GetComponent<engine::Text>();
  if (auto t = part(kValuePart)) ValueInput = t->gameObject()->GetComponent<engine::InputField>();
  if (!NameLabel || !TypeLabel || !ValueInput) {
    Log::ErrorFormat("message test: the row of {0} lacks its name, type or value part", name);
  }
  if (NameLabel) NameLabel->SetText(name);
  if (TypeLabel) TypeLabel->SetText(valueType);
}

// ---------------------------------------------------------------- panel

MessageCatalog& MessageTestPanel::Catalog() { return catalog_ ? *catalog_ : MessageCatalog::GetInstance(); }

void MessageTestPanel::Start() {
  prefabHolds_ = {engine::AssetHold(levelPrefab), engine::AssetHold(paramRowPrefab)};
  Catalog().Init();
  Rebuild();
  auto bind = [this](const engine::Ref<engine::Button>& button, std::function<void()> fn) {
    if (button) clicks_.emplace_back(button, button->onClick.AddListener(std::move(fn)));
  };
  bind(sendButton, [this] { SendSelected(); });
  bind(repeatButton, [this] { StartRepeat(); });
  bind(traceButton, [this] { ToggleEventTrace(); });
  bind(rebuildButton, [this] { Rebuild(); });
}

void MessageTestPanel::OnDestroy() {
  for (auto& [button, token] : clicks_) {
    if (button) button->onClick.RemoveListener(token);
  }
  clicks_.clear();
  levels_.clear();
}

void MessageTestPanel::Rebuild() {
  selectedType_ = nullptr;
  selectedTag_ = 0;
  levels_.clear();
  deepestLevel_ = 0;
  rows_.clear();
  // Level objects left by an earlier build are hidden; level 0 reuses the first.
  HideChildren(levelsContainer, 0);
  HideChildren(paramsContainer, 0);
  if (title) title->SetText("");
  auto object = GetLevelObject(0);
  deepestLevel_ = 0;
  if (!object) {
    Log::Error("message test: no level prefab or levels container");
    return;
  }
  levels_.push_back(std::make_unique<CatalogLevel>(
      0, &Catalog().GetRoot(), [this](int level, int option) { OnLevelSelected(level, option); }, object));
}

void MessageTestPanel::OnLevelSelected(int level, int option) {
  if (option <= 0 || level > deepestLevel_ || level < 0 || level >= static_cast<int>(levels_.size())) return;
  deepestLevel_ = level;
  levels_.resize(static_cast<size_t>(level) + 1);
  HideChildren(levelsContainer, level + 1);
  CatalogNode* node = levels_[static_cast<size_t>(level)]->Node;
  if (node == nullptr || option - 1 >= static_cast<int>(node->VisibleNames.size())) return;
  CatalogNode* child = node->GetChild(node->VisibleNames[static_cast<size_t>(option - 1)]);
  if (child == nullptr) return;
  if (!child->Leaf) {
    deepestLevel_ = level + 1;
    auto object = GetLevelObject(level + 1);
    if (!object) return;
    levels_.push_back(std::make_unique<CatalogLevel>(
        level + 1, child, [this](int l, int o) { OnLevelSelected(l, o); }, object));
    return;
  }
  if (auto* request = dynamic_cast<const RequestEntry*>(child->Leaf.get())) {
    ShowRequestParams(*request);
  } else if (auto* message = dynamic_cast<const BattleMessageEntry*>(child->Leaf.get())) {
    ShowBattleMessageParams(*message);
  }
}

engine::Ref<engine::GameObject> MessageTestPanel::ObjectAt(const engine::Ref<engine::Transform>& container,
                                                            const engine::Ref<engine::GameObject>& prefab, int index) {
  if (!container || index < 0) return nullptr;
  const int count = container->childCount();
  if (index < count) {
    auto object = container->GetChild(index)->gameObject();
    object->SetActive(true);
    return object;
  }
  if (index > count || !prefab) return nullptr;
  auto object = engine::Object::Instantiate(prefab);
  object->transform()->SetParent(container, true);
  object->transform()->SetLocalScale({1, 1, 1});
  object->SetActive(true);
  return object;
}

engine::Ref<engine::GameObject> MessageTestPanel::GetLevelObject(int index) {
  auto object = ObjectAt(levelsContainer, levelPrefab, index);
  if (object) deepestLevel_ = index;
  return object;
}

engine::Ref<engine::GameObject> MessageTestPanel::GetParamRowObject(int index) {
  return ObjectAt(paramsContainer, paramRowPrefab, index);
}

void MessageTestPanel::ClearRows() {
  rows_.clear();
  HideChildren(paramsContainer, 0);
}

void MessageTestPanel::ShowRequestParams(const RequestEntry& entry) {
  if (entry.Type == nullptr) return;
  if (title) title->SetText(entry.Type->fullName);
  selectedType_ = entry.Type;
  selectedTag_ = entry.Tag;
  ClearRows();
  for (size_t i = 0; i < entry.ParamNames.size(); ++i) {
    const MemberDescription* property = entry.Type->FindProperty(entry.ParamNames[i]);
    rows_.emplace_back(entry.ParamNames[i], property ? property->typeName : "", GetParamRowObject(static_cast<int>(i)));
  }
}

void MessageTestPanel::ShowBattleMessageParams(const BattleMessageEntry& entry) {
  if (entry.Type == nullptr || entry.DataType == nullptr) return;
  if (title) title->SetText(entry.Type->name);
  selectedType_ = entry.Type;
  ClearRows();
  for (size_t i = 0; i < entry.ParamNames.size(); ++i) {
    const MemberDescription* field = entry.DataType->FindField(entry.ParamNames[i]);
    rows_.emplace_back(entry.ParamNames[i], field ? field->typeName : "", GetParamRowObject(static_cast<int>(i)));
  }
}

void MessageTestPanel::SendSelected() { Send(selectedType_); }

bool MessageTestPanel::Send(const TypeDescription* type) {
  if (selectedType_ == nullptr) {
    Log::Error("message test: no message is chosen");
    return false;
  }
  // The rows describe the selected type only; a repeat run started for another one stops sending.
  if (type != selectedType_) {
    Log::ErrorFormat("message test: {0} is no longer chosen; not sent", type ? type->fullName : "(none)");
    return false;
  }
  switch (Catalog().GetKind(selectedType_)) {
    case 0: return SendRequest();
    case 1: return SendBattleMessage();
    default: return false;
  }
}

std::shared_ptr<void> MessageTestPanel::ComposeSelected() {
  if (selectedType_ == nullptr || selectedType_->create == nullptr) return nullptr;
  const bool request = Catalog().GetKind(selectedType_) == 0;
  const TypeDescription* holder = selectedType_;
  const MemberDescription* data = nullptr;
  if (!request) {
    data = selectedType_->FindField(MessageCatalog::kDataField);
    holder = data ? Catalog().FindType(data->typeName) : nullptr;
    if (holder == nullptr || data->address == nullptr) {
      Log::ErrorFormat("message test: {0} cannot be composed", selectedType_->fullName);
      return nullptr;
    }
  }
  std::shared_ptr<void> instance = selectedType_->create();
  void* target = request ? instance.get() : data->address(instance.get());
  for (const ParamRow& row : rows_) {
    const std::string name = row.NameLabel ? row.NameLabel->text() : std::string();
    const MemberDescription* member = request ? holder->FindProperty(name) : holder->FindField(name);
    if (member == nullptr) {
      Log::ErrorFormat("message test: {0} has no parameter {1}; not sent", holder->fullName, name);
      return nullptr;
    }
    const std::string text = InputText(row.ValueInput);
    const bool stored = request ? RequestEntry::SetProperty(target, *member, text)
                                : BattleMessageEntry::SetWireField(target, *member, text);
    if (!stored) return nullptr;
  }
  return instance;
}

bool MessageTestPanel::SendRequest() {
  if (!net::NetSend::IsLobbyConnected()) {
    Log::Error("message test: the lobby is not connected; the request is not sent");
    return false;
  }
  std::shared_ptr<void> instance = ComposeSelected();
  if (!instance) return false;
  net::NetSend::Send(selectedTag_, std::static_pointer_cast<net::TaggedMessage>(instance), true);
  return true;
}

bool MessageTestPanel::SendBattleMessage() {
  if (!net::NetSend::IsStageStarted()) {
    Log::Error("message test: the battle login has not started; the message is not sent");
    return false;
  }
  net::IMessageChannelSet* channels = net::ConnectionHolder::GetInstance().GetChannel();
  if (channels == nullptr) {
    Log::Error("message test: no battle channel; the message is not sent");
    return false;
  }
  std::shared_ptr<void> instance = ComposeSelected();
  if (!instance) return false;
  channels->Send(net::ConnectionHolder::BattleChannel, *static_cast<net::IBattleMessage*>(instance.get()));
  return true;
}

void MessageTestPanel::StartRepeat() {
  if (repeat_) {
    StopCoroutine(repeat_);
    repeat_ = nullptr;
  }
  repeatDone_ = std::make_shared<bool>(false);
  repeat_ = StartCoroutine(std::make_shared<RepeatSendRun>(this, repeatDone_));
}

bool MessageTestPanel::IsRepeating() const { return repeat_ && repeatDone_ && !*repeatDone_; }

void MessageTestPanel::ToggleEventTrace() { EventMessenger::SetTraceEnabled(!EventMessenger::TraceEnabled()); }

std::unique_ptr<engine::Component> MessageTestPanel::Clone() const {
  auto copy = std::make_unique<MessageTestPanel>();
  copy->levelsContainer = levelsContainer;
  copy->title = title;
  copy->paramsContainer = paramsContainer;
  copy->sendButton = sendButton;
  copy->levelPrefab = levelPrefab;
  copy->paramRowPrefab = paramRowPrefab;
  copy->repeatButton = repeatButton;
  copy->repeatCountInput = repeatCountInput;
  copy->repeatIntervalInput = repeatIntervalInput;
  copy->traceButton = traceButton;
  copy->rebuildButton = rebuildButton;
  copy->catalog_ = catalog_;
  return copy;
}

void MessageTestPanel::RemapReferences(const engine::CloneMap& map) {
  levelsContainer = map.Remap(levelsContainer);
  title = map.Remap(title);
  paramsContainer = map.Remap(paramsContainer);
  sendButton = map.Remap(sendButton);
  levelPrefab = map.Remap(levelPrefab);
  paramRowPrefab = map.Remap(paramRowPrefab);
  repeatButton = map.Remap(repeatButton);
  repeatCountInput = map.Remap(repeatCountInput);
  repeatIntervalInput = map.Remap(repeatIntervalInput);
  traceButton = map.Remap(traceButton);
  rebuildButton = map.Remap(rebuildButton);
}

// ---------------------------------------------------------------- repeat run

RepeatSendRun::RepeatSendRun(MessageTestPanel* panel, std::shared_ptr<bool> done)
    : panel_(panel), done_(std::move(done)) {}

bool RepeatSendRun::Finish() {
  if (done_) *done_ = true;
  return false;
}

bool RepeatSendRun::MoveNext() {
  if (!started_) {
    started_ = true;
    type_ = panel_->SelectedType();
    if (type_ == nullptr) {
      Log::Error("message test: no message is chosen to repeat");
      return Finish();
    }
    const std::string count = InputText(panel_->repeatCountInput);
    const std::string interval = InputText(panel_->repeatIntervalInput);
    if (!ParseInt(count, "int32", remaining_) || !ParseInt(interval, "int64", intervalMs_)) {
      Log::ErrorFormat("message test: repeat count \"{0}\" or interval \"{1}\" is not a number", count, interval);
      return Finish();
    }
    ready_ = true;
    stopwatchRunning_ = false;
  }
  if (remaining_ <= 0) {
    Log::Info("message test: repeated send finished");
    return Finish();
  }
  const double now = engine::Time::realtimeSinceStartupAsDouble();
  if (ready_) {
    ready_ = false;
    panel_->Send(type_);
    --remaining_;
    stopwatchStart_ = now;
    stopwatchRunning_ = true;
  } else if (stopwatchRunning_) {
    const auto elapsedMs = static_cast<int64_t>((now - stopwatchStart_) * 1000.0);
    if (elapsedMs > intervalMs_) ready_ = true;
  }
  current_ = engine::YieldValue();
  return true;
}

}  // namespace kestrel::render
