/*
 * Connects the update event hub to the interface of one view. Awake first fills in the interface
 * objects that are still null and then subscribes, so handlers find their parts in place from the
 * first event on. Events flow from the hub into the texts, bar, panel and prompt; clicks go the
 * other way, through the Press methods to the prompt, the panel or the address button. Update
 * swaps the status text when the network goes or returns, and OnDestroy runs the removals
 * collected while subscribing.
 */
#include "update/UpdateView.h"

#include "core/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/WebRequest.h"

namespace kestrel::app {

namespace {
engine::Ref<engine::GameObject> Child(const engine::Ref<engine::GameObject>& parent, const char* name) {
  auto child = engine::GameObject::Create(name);
  child->transform()->SetParent(parent->transform(), false);
  return child;
}

template <class T>
engine::Ref<T> ChildWith(const engine::Ref<engine::GameObject>& parent, const char* name) {
  return Child(parent, name)->AddComponent<T>();
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (text) text->SetText(value);
}

// One maker shared by all views. The function-local static is built on first use, so a maker can
// be installed before any view exists.
UpdatePromptMaker& PromptMaker() {
  static UpdatePromptMaker maker;
  return maker;
}
}  // namespace

// Takes effect for views that awake afterwards: a view asks for the maker only while building its
// missing parts in Awake.
void UpdateView::SetPromptMaker(UpdatePromptMaker maker) { PromptMaker() = std::move(maker); }

void UpdateView::Awake() {
  BuildMissingParts();
  Subscribe();
}

// Tests each member for null before making it, so an object the scene has set is not replaced.
void UpdateView::BuildMissingParts() {
  auto root = gameObject();
  if (!progressBar) {
    progressBar = ChildWith<engine::Image>(root, "progress");
    progressBar->type = engine::Image::Type::Filled;
    progressBar->fillMethod = engine::Image::FillMethod::Horizontal;
    progressBar->SetFillAmount(0.0f);
  }
  if (!statusText) statusText = ChildWith<engine::Text>(root, "status");
  if (!percentText) percentText = ChildWith<engine::Text>(root, "percent");
  if (!detailText) detailText = ChildWith<engine::Text>(root, "detail");
  // The maker builds both parts in one call, so it runs even when just one is missing. Both
  // objects then start hidden and wait for DialogShown and AppUpdateShown. When the scene has set
  // both, the block is skipped and their active state is left alone.
  if (!dialog || !appUpdateButton) {
    UpdatePromptParts parts;
    // An empty std::function tests false. The parts then stay null and bare objects take their
    // place, on which prompt() and addressButton() find nothing, so text events and presses have
    // no effect there.
    if (PromptMaker()) {
      parts = PromptMaker()(root);
    } else {
      Log::Error("update view: no prompt maker installed; the update prompts and the store button are not shown");
    }
    // A part the maker did not give stays a bare object, so showing and hiding still work.
    if (!dialog) dialog = parts.dialog ? parts.dialog : Child(root, "dialog");
    if (!appUpdateButton) appUpdateButton = parts.addressButton ? parts.addressButton : Child(root, "app update");
    dialog->SetActive(false);
    appUpdateButton->SetActive(false);
  }
  if (!confirmPanel) {
    confirmPanel = ChildWith<DownloadConfirmPanel>(root, "confirm");
    confirmPanel->gameObject()->SetActive(false);
  }
  if (!audioSource) audioSource = root->AddComponent<engine::AudioSource>();
}

void UpdateView::Subscribe() {
  UpdateEventHub& hub = UpdateEventHub::GetInstance();
  engine::Ref<UpdateView> self(this);
  // Each handler does nothing once the view (or its part) is gone.
  auto add = [this](auto& event, auto handler) {
    int token = event.Add(std::move(handler));
    // Keeps a reference to the hub's event, not a copy, so the hub must outlive the entries of
    // unsubscribe_. The token limits the removal to this one handler.
    unsubscribe_.push_back([&event, token] { event.Remove(token); });
  };
  add(hub.SoundSwitch, [self](bool on) {
    if (!self || !self->audioSource) return;
    if (on) {
      self->audioSource->Play();
    } else {
      self->audioSource->Stop();
    }
  });
  add(hub.ProgressChanged, [self](float v) {
    if (self && self->progressBar) self->progressBar->SetFillAmount(v);
  });
  add(hub.StatusChanged, [self](const std::string& t) {
    if (self) SetText(self->statusText, t);
  });
  add(hub.PercentChanged, [self](const std::string& t) {
    if (self) SetText(self->percentText, t);
  });
  add(hub.DetailChanged, [self](const std::string& t) {
    if (self) SetText(self->detailText, t);
  });
  add(hub.AppUpdateShown, [self](bool shown) {
    if (self) Show(self->appUpdateButton, shown);
  });
  add(hub.ConfirmShown, [self](bool shown) {
    if (self && self->confirmPanel) Show(self->confirmPanel->gameObject(), shown);
  });
  add(hub.DialogShown, [self](bool shown) {
    if (self) Show(self->dialog, shown);
  });
  // The prompt is looked up at each event: it may have gone with its object.
  add(hub.DialogMessageChanged, [self](const std::string& t) {
    if (IUpdatePrompt* p = self ? self->prompt() : nullptr) p->ShowContent(t);
  });
  add(hub.DialogMessageIdChanged, [self](int32_t id) {
    if (IUpdatePrompt* p = self ? self->prompt() : nullptr) p->ShowContent(UpdateTexts::Get(id));
  });
  add(hub.DialogTitleIdChanged, [self](int32_t id) {
    if (IUpdatePrompt* p = self ? self->prompt() : nullptr) p->ShowTitle(UpdateTexts::Get(id));
  });
  // Each action reaches the prompt when it is set; the other callback stays.
  auto actions = std::make_shared<std::pair<UpdateAction, UpdateAction>>();
  add(hub.DialogFirstActionChanged, [self, actions](const UpdateAction& a) {
    // Stored before the prompt is looked up, so an action set while there is no prompt still goes
    // out with the next action event that finds one. With A set first and B second, the prompt
    // gets (A, empty) and then (A, B).
    actions->first = a;
    if (IUpdatePrompt* p = self ? self->prompt() : nullptr) p->SetCallbacks(actions->first, actions->second);
  });
  add(hub.DialogSecondActionChanged, [self, actions](const UpdateAction& a) {
    actions->second = a;
    if (IUpdatePrompt* p = self ? self->prompt() : nullptr) p->SetCallbacks(actions->first, actions->second);
  });
  add(hub.DialogButtonsChanged, [self](bool a, bool b, bool c) {
    if (IUpdatePrompt* p = self ? self->prompt() : nullptr) p->SetButtonsActive(a, b, c);
  });
  add(hub.ConfirmActionChanged, [self](const UpdateAction& a) {
    if (self && self->confirmPanel) self->confirmPanel->ConfirmAction = a;
  });
  add(hub.ConfirmTextChanged, [self](int32_t id, const std::vector<std::string>& args) {
    if (self && self->confirmPanel) self->confirmPanel->SetText(id, args);
  });
  add(hub.AppUpdateAddressChanged, [self](const std::string& address) {
    if (!self) return;
    // Kept even when no address button is found, so appUpdateAddress() still reports it.
    self->appUpdateAddress_ = address;
    if (IUpdateAddressButton* b = self->addressButton()) b->SetUrl(address);
  });
  // The hub holds a single release action, so the view wraps the one already there instead of
  // replacing it. The earlier action runs first, then this view hides.
  UpdateAction previous = hub.ReleaseAction;
  hub.ReleaseAction = [previous, self] {
    if (previous) previous();
    if (self) self->Hide();
  };
}

void UpdateView::Hide() { gameObject()->SetActive(false); }

void UpdateView::OnDestroy() {
  for (auto& u : unsubscribe_) u();
  unsubscribe_.clear();
}

void UpdateView::Update() {
  float now = engine::Time::realtimeSinceStartup();
  // The comparison is strict: with an interval of 0.5 and a last check at 10.0, a frame at 10.5
  // still returns and one at 10.6 goes on.
  if (!(CheckInterval < now - LastCheck)) return;
  bool reachable = engine::Network::internetReachability() != engine::NetworkReachability::NotReachable;
  std::string offline = UpdateTexts::Get(UpdateEventHub::kTextOffline);
  if (statusText) {
    std::string current = statusText->text();
    // The text on screen is itself the record of being offline; there is no separate flag. If
    // StatusChanged writes a new text while the network is away, the next check sees a text other
    // than the offline one, saves it and covers it again, so the newest status is the one
    // restored.
    if (reachable && current == offline) {
      statusText->SetText(SavedStatus);
    } else if (!reachable && current != offline) {
      // Must be saved before the offline text overwrites it.
      SavedStatus = current;
      statusText->SetText(offline);
    }
  }
  LastCheck = now;
}

void UpdateView::PressDialogButton(int index) {
  if (IUpdatePrompt* p = prompt()) p->Press(index);
}

void UpdateView::PressConfirm() {
  if (confirmPanel) confirmPanel->OnConfirm();
}

void UpdateView::PressConfirmQuit() {
  if (confirmPanel) confirmPanel->OnQuit();
}

void UpdateView::PressAppUpdate() {
  if (IUpdateAddressButton* b = addressButton()) b->Press();
}

}  // namespace kestrel::app
