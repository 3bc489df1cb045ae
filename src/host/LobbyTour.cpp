/*
 * Drives a scripted walk through the signed-in lobby, at most one step a frame, and reports
 * through the say callback what the views did in answer. The member step_ holds the position:
 * Frame picks the phase from it, and the layout editor's step passes later numbers on to the voice
 * status, the message box and the drag. Steps act by taps, clicks or view commands and then read
 * the views and the settings store back, so anything a later frame needs is kept in members. A
 * phase that can't find its view jumps to a later phase or to kDone, which ends the tour. The
 * phase constants must rise in the order the phases run, because the dispatch compares step_ with
 * them.
 */
#include "host/LobbyTour.h"

#include <algorithm>
#include <sstream>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/SystemInfo.h"
#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TouchInput.h"
#include "ui/AlertDialogView.h"
#include "ui/HudLayoutEditor.h"
#include "ui/MessageViews.h"
#include "ui/preview/ModelPreviewModule.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "render/quality/QualityManager.h"
#include "ui/misc/SmallViews.h"
#include "ui/panels/settings/OptionGroup.h"
#include "ui/panels/settings/GeneralSettingsPage.h"
#include "ui/panels/widgets/FloatingTooltipView.h"
#include "ui/panels/widgets/VoiceToggleWidget.h"
#include "ui/panels/settings/OperationSettingsPage.h"
#include "ui/panels/settings/ReminderSettingsPage.h"
#include "ui/panels/settings/SensitivitySettingsPage.h"
#include "ui/panels/settings/SliderGroups.h"
#include "util/HudLayoutElement.h"
#include "util/SettingsStore.h"

namespace kestrel::host {

namespace {

// View numbers as ViewCommands takes them: the tour opens and closes a view by the same number, so
// the two calls must stay in step.
constexpr int kEditorId = 0;
// The layer the settings page opens the editor on.
constexpr int kEditorLayer = 5;
constexpr int kSettingsId = 1;
constexpr int kMessageBoxId = 32;
constexpr int kVoicePanelId = 15;
constexpr int kMessageBoxLayer = 10;
constexpr float kLowBattery = 0.15f;
// What the card's preview shows by kind: the equip screen's first item, and the character's showcase skin set.
constexpr int kPreviewItem = 10010;
// The kind goes last to OpenByKind and decides how its first argument is read: an item number with
// this one, a character number with kCharacterKind.
constexpr int kItemKind = 2;
constexpr int kCharacterKind = 1;
constexpr int kShowcaseSkinSet = 302;
// A skin set with its own model and a part on the model's right hand.
constexpr int kParadeSkinSet = 303;
// Relative to the root of the preview's model, since the lookup starts from that model's own
// transform.
constexpr const char* kParadePartPath = "Hips/Spine/Chest/RightHand/Banner";
// The showcase starts half a second after it is asked for; a little longer is allowed.
constexpr double kShowcaseWaitSeconds = 2.0;

// Gives the view only while it shows. GetView alone also hands back a view that exists but is
// hidden, so callers that must still read a hidden view use GetView instead.
template <class T>
T* Visible() {
  T* view = ui::ViewManager::GetInstance().GetView<T>();
  return view && view->IsVisible() ? view : nullptr;
}

// Null stands for every way to miss: no view, no object under it, no child at the path, or a child
// that is inactive itself or below an inactive parent. Press, Tap and TextAt rest on this and so
// accept a null view.
engine::Ref<engine::GameObject> ChildAt(ui::BaseView* view, const std::string& path) {
  if (!view || !view->gameObject()) return nullptr;
  engine::Ref<engine::Transform> t = view->gameObject()->transform()->Find(path);
  return t && t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr;
}

// A click on an option of the settings, as the toolkit delivers a tap on it.
bool Press(ui::BaseView* view, const std::string& path) {
  // True means only that an active target was found and clicked, not that it reacted; callers read
  // the resulting state for that.
  engine::Ref<engine::GameObject> child = ChildAt(view, path);
  if (child) engine::EventSystem::Click(child);
  return static_cast<bool>(child);
}

// Like Press, but goes through the touch input at the object's centre instead of handing the click
// straight to the object. The result again says only that there was something to tap.
bool Tap(ui::BaseView* view, const std::string& path) {
  engine::Ref<engine::GameObject> child = ChildAt(view, path);
  if (child) engine::TouchInput::TapCentreOf(child);
  return static_cast<bool>(child);
}

// A missing or inactive child and a child without a Text both give "(none)", so a report can be
// put together without checking first.
std::string TextAt(ui::BaseView* view, const std::string& path) {
  engine::Ref<engine::GameObject> child = ChildAt(view, path);
  engine::Ref<engine::Text> text = child ? child->GetComponent<engine::Text>() : nullptr;
  return text ? text->text() : std::string("(none)");
}

// Widgets away from their default place, size or opacity.
int Moved(const ui::HudLayoutEditorView& editor) {
  // Compares the whole value with the default, so a widget that differs in several respects still
  // counts once.
  int moved = 0;
  for (const auto& e : editor.gameObject()->GetComponentsInChildren<util::HudLayoutElement>(true)) {
    if (!(e->Value() == util::HudLayoutValue::Default())) ++moved;
  }
  return moved;
}

// The first reminder's switch on the settings' reminders page: kOnOff[0] switches it on, [1] off.
std::string FirstReminderSwitch(bool on) {
  return std::string(ui::SettingsView::kContentPath) + "/Page5/" + ui::ReminderSettingsPage::kContentPath + "/" +
         ui::ReminderSettingsPage::kReminderAPath + "/" + ui::ReminderSettingsPage::kOnOff[on ? 0 : 1];
}

}  // namespace

// Looked at only before the first step, so that the tour doesn't open the editor over settings or
// a dialog that already show.
bool LobbyTour::Quiet() const {
  return !Visible<ui::SettingsView>() && !Visible<ui::AlertDialogView>();
}

// The parameter step is the frame's time in seconds, while the member step_ is the position in the
// tour. Being signed out only pauses: neither the waiting time nor the position changes, and the
// tour goes on from there after the next sign-in.
void LobbyTour::Frame(bool signedIn, double step, const Say& say) {
  if (step_ == kDone || !signedIn) return;
  if (waited_ < kStartSeconds) {
    // The frame that fills the waiting time still returns, so the first step runs on the frame
    // after it.
    waited_ += step;
    return;
  }
  // Tested from the last phase down to the first, because each test has only a lower bound. With
  // the settings tested first, the speaker's steps would match there and never reach their own
  // phase.
  if (step_ >= kSpeakerSteps) {
    SpeakerStep(say);
    return;
  }
  if (step_ >= kSettingsSteps) {
    SettingsPagesStep(say);
    return;
  }
  if (step_ >= kKindSteps) {
    PreviewKindsStep(step, say);
    return;
  }
  LayoutEditorStep(say);
}

void LobbyTour::LayoutEditorStep(const Say& say) {
  // Fetched without asking for visibility, because step 4 reports on the editor after its dialog
  // was answered, when it may already be hidden.
  ui::HudLayoutEditorView* editor = ui::ViewManager::GetInstance().GetView<ui::HudLayoutEditorView>();
  switch (step_) {
    case 0:
      // Returns without advancing, so this step is tried again each frame until the lobby is
      // quiet.
      if (!Quiet()) return;
      ui::ViewCommands::Open(kEditorId, kEditorLayer, {});
      // Asks again, now for a visible view: the pointer from the top of the method was taken
      // before the editor was opened.
      editor = Visible<ui::HudLayoutEditorView>();
      say(editor ? "lobby tour: the layout editor is up again" : "lobby tour: the layout editor did not open");
      // One less than the target, because the increment after the switch still runs and lands on
      // kVoiceSteps. The remaining editor steps are left out.
      if (!editor) step_ = kVoiceSteps - 1;
      break;
    case 1: {
      ui::HudLayoutItem* selected = editor->GetSelected();
      const bool pressed = Tap(editor, "EditPanel/Right");
      // The dirty state is copied into a string after each action, since the report is put
      // together only at the end, when the editor has been saved again.
      const std::string nudged = editor->IsDirty() ? "unsaved" : "saved";
      // A refresh by name and a message to the open editor each save it as it stands.
      ui::ViewManager::GetInstance().RefreshView(ui::HudLayoutEditorView::kPrefabName);
      const std::string refreshed = editor->IsDirty() ? "unsaved" : "saved";
      // A second nudge makes a fresh change, so that the message below has something to save and
      // its effect can be told apart from the refresh's.
      Tap(editor, "EditPanel/Right");
      const std::string again = editor->IsDirty() ? "unsaved" : "saved";
      ui::ViewCommands::Refresh(kEditorId, ui::ViewArgs{});
      say(pressed && selected ? "lobby tour: the player nudges " + selected->gameObject()->name() + " right: " +
                                    std::to_string(Moved(*editor)) + " widget(s) off their defaults, " + nudged +
                                    "; after the editor's refresh " + refreshed + "; nudged again " + again +
                                    ", after a message to it " +
                                    (editor->IsDirty() ? "unsaved" : "saved")
                              : "lobby tour: the layout editor has nothing selected to nudge");
      break;
    }
    case 2: {
      // Counted before the tap, because the reset wipes the very differences being counted.
      const int before = Moved(*editor);
      const bool pressed = Tap(editor, ui::HudLayoutEditorView::kResetButtonPath);
      say(pressed ? "lobby tour: the player reset every widget: " + std::to_string(before) + " off their defaults before, " +
                        std::to_string(Moved(*editor)) + " after, " + (editor->IsDirty() ? "unsaved" : "saved")
                  : "lobby tour: the layout editor shows no reset button");
      break;
    }
    case 3:
      say(Tap(editor, ui::HudLayoutEditorView::kCloseButtonPath)
              ? "lobby tour: the player taps the layout editor's close"
              : "lobby tour: the layout editor shows no close button");
      break;
    case 4: {
      // The dialog comes from the close tapped in the step before, so it has had a frame to
      // appear.
      ui::AlertDialogView* dialog = Visible<ui::AlertDialogView>();
      const std::string layout = ui::AlertDialogView::kButtonLayout;
      const std::string first = layout + "/" + ui::AlertDialogView::kFirstButton;
      const std::string label = std::string("/") + ui::AlertDialogView::kLabel;
      if (!dialog) {
        say("lobby tour: the layout editor's close asked nothing");
      } else {
        // All the texts are read before the tap: TextAt finds only active objects, so a dialog
        // that hides on its answer would give "(none)" for each of them.
        const std::string asked = "lobby tour: the layout editor's close asks '" +
                                  TextAt(dialog, ui::AlertDialogView::kTitle) + "' (" +
                                  TextAt(dialog, layout + "/" + ui::AlertDialogView::kMessage) + "): the player taps '" +
                                  TextAt(dialog, first + label) + "' (the other choice '" +
                                  TextAt(dialog, layout + "/" + ui::AlertDialogView::kSecondButton + label) + "')";
        const bool tapped = Tap(dialog, first);
        say(asked + (tapped ? "" : ", which does not answer") + "; the editor is " +
            (editor && editor->IsVisible() ? "still up" : "hidden") + ", " +
            (editor && editor->IsDirty() ? "unsaved" : "saved"));
      }
      // Runs whether or not a dialog came up, so the editor doesn't stay open into the next phase.
      ui::ViewCommands::Close(kEditorId);
      break;
    }
    default:
      // Numbers past the editor's own steps are passed along: the voice status takes its four,
      // then the message box its two, then the drag the rest. Frame therefore has no tests for
      // these phases.
      VoiceStatusStep(say);
      return;
  }
  ++step_;
}

// The voice status's button opens the settings over the lobby; the player leaves them once by their close
// button and once by a tap beside them (their mask), each time saving them.
void LobbyTour::VoiceStatusStep(const Say& say) {
  // Null while the status is hidden; Tap then returns false and the tour ends with a report
  // instead of failing.
  ui::VoiceStatusView* status = Visible<ui::VoiceStatusView>();
  const std::string button = std::string(ui::VoiceStatusView::kFirstButtonPath) + "/" + ui::VoiceStatusView::kFirstClickChild;
  switch (step_) {
    case kVoiceSteps:
    case kVoiceSteps + 2:
      // The device's battery runs low before the first of them: the settings' battery bar shows it.
      if (step_ == kVoiceSteps) engine::SystemInfo::SetBatteryLevel(kLowBattery);
      if (!Tap(status, button)) {
        say("lobby tour: the voice status shows no button to the settings");
        step_ = kDone;
        return;
      }
      say(std::string("lobby tour: the voice status's button opens the settings: ") +
          (Visible<ui::SettingsView>() ? "up" : "not up"));
      break;
    case kVoiceSteps + 1:
    case kVoiceSteps + 3: {
      // The two leaving steps share this code. The first also checks the battery bar and the sound
      // and reminder pages; the second only leaves by the mask and ends the phase.
      const bool byClose = step_ == kVoiceSteps + 1;
      if (byClose) {
        ui::SettingsView* settings = Visible<ui::SettingsView>();
        engine::Ref<engine::GameObject> bar = ChildAt(settings, "Battery");
        // The bar's parts sit on two objects, the slider on Battery and the coloured image on its
        // Fill child. Both are needed for the report, otherwise it says the bar shows nothing.
        engine::Ref<engine::Slider> slider = bar ? bar->GetComponent<engine::Slider>() : nullptr;
        engine::Ref<engine::GameObject> fill = ChildAt(settings, "Battery/Fill");
        engine::Ref<engine::Image> image = fill ? fill->GetComponent<engine::Image>() : nullptr;
        std::ostringstream out;
        out.setf(std::ios::fixed);
        out.precision(2);
        out << "lobby tour: with the battery at " << kLowBattery << " the settings' battery bar shows ";
        if (slider && image) {
          const engine::Color c = image->color();
          out << slider->value() << " in " << c.r << "/" << c.g << "/" << c.b;
        } else {
          out << "nothing";
        }
        say(out.str());
        // Back to full once the bar has been read, so the low level set for this check doesn't
        // last through the rest of the tour.
        engine::SystemInfo::SetBatteryLevel(1.0f);
        // Must come before the tap below, which takes the settings away and with them the pages
        // this needs.
        SoundAndReminderStep(settings, say);
      }
      // Their refresh by name saves them as they are.
      ui::ViewManager::GetInstance().RefreshView(ui::SettingsView::kPrefabName);
      // The settings are looked up again after their refresh, and once more in the report, where
      // null after the tap means they hid.
      const bool tapped =
          Tap(Visible<ui::SettingsView>(), byClose ? ui::SettingsView::kCloseButtonPath : ui::SettingsView::kMaskPath);
      say(std::string("lobby tour: the player leaves the settings by ") + (byClose ? "their close button" : "a tap beside them") +
          ": " + (!tapped ? "nothing to tap" : Visible<ui::SettingsView>() ? "still up" : "hidden"));
      // Only the second round closes the view and jumps on. After the first, the increment leads
      // to the step that opens the settings again from the voice status.
      if (!byClose) {
        ui::ViewCommands::Close(kSettingsId);
        step_ = kMessageSteps;
        return;
      }
      break;
    }
    default:
      MessageBoxStep(say);
      return;
  }
  ++step_;
}

// On the settings' sound page the player raises the first voice volume by its plus button; on the
// reminders page switches the first reminder off and on again.
void LobbyTour::SoundAndReminderStep(ui::SettingsView* settings, const Say& say) {
  // Covers a null view as well as settings without a page strip, so the caller may pass on
  // whatever Visible gave it.
  if (!settings || !settings->TabBar()) {
    say("lobby tour: the settings show no pages");
    return;
  }
  util::SettingsStore* store = ui::SettingsView::GetStore();
  // Reads the store anew on each call, so the call after the tap sees the new volume. It drops the
  // fraction, and gives -1 without a store or with fewer than five volumes, as index 4 is the one
  // read.
  auto voiceVolume = [store] {
    const std::vector<float>* v = store ? &store->Record().audio.volumes : nullptr;
    return v && v->size() > 4 ? static_cast<int>((*v)[4]) : -1;
  };
  const int before = voiceVolume();
  // The page is turned first because Tap finds only objects active in the hierarchy, and the plus
  // button belongs to this page.
  settings->TabBar()->Select(kSoundPage, true);
  const bool raised = Tap(settings, "Content/Page3/Content/Voice/Sliders/SlotA/Plus");
  settings->TabBar()->Select(kReminderPage, true);
  const bool off = Tap(settings, FirstReminderSwitch(false));
  // Read between the two taps: after the second the setting is on again and the first tap's effect
  // could no longer be seen. The report says yes only if the switch was there and the store
  // changed.
  const bool remindOff = store && !store->Record().reminder.kind1;
  const bool on = Tap(settings, FirstReminderSwitch(true));
  const bool remindOn = store && store->Record().reminder.kind1;
  // Turns back to the first page before the caller goes on to leave the settings.
  settings->TabBar()->Select(0, true);
  say("lobby tour: on the sound page the first voice volume went from " + std::to_string(before) + " to " +
      std::to_string(voiceVolume()) + (raised ? "" : " (no plus button)") + "; the first reminder switched off " +
      (off && remindOff ? "yes" : "no") + " and on again " + (on && remindOn ? "yes" : "no"));
}

// A message box with an action: its button runs the action, and its hide takes the button's listeners away.
void LobbyTour::MessageBoxStep(const Say& say) {
  if (step_ >= kDragSteps) {
    PreviewDragStep(say);
    return;
  }
  // May be hidden or null here. The second step uses this pointer for the button lookup and asks
  // Visible separately for the tap.
  ui::MessageBoxView* box = ui::ViewManager::GetInstance().GetView<ui::MessageBoxView>();
  if (step_ == kMessageSteps) {
    // Cleared before the box opens, so the count in the report belongs to this box alone.
    boxActions_ = 0;
    // The action captures this, so the tour must outlive any chance of the button running it.
    // Counting, rather than setting a flag, shows an action that runs more than once.
    ui::ViewCommands::Open(kMessageBoxId, kMessageBoxLayer,
                           ui::ViewArgs{std::string("Welcome back"), std::string("Let's go"),
                                        std::function<void()>([this] { ++boxActions_; }), true});
    box = Visible<ui::MessageBoxView>();
    say(box ? "lobby tour: a message box asks '" + TextAt(box, ui::MessageBoxView::kTitlePath) + "' with its button '" +
                  TextAt(box, std::string(ui::MessageBoxView::kButtonPath) + "/" + ui::MessageBoxView::kButtonLabelPath) +
                  "'"
            : "lobby tour: the message box did not open");
    // Without the box the whole tour ends here, and the preview, settings and speaker phases don't
    // run.
    step_ = box ? step_ + 1 : kDone;
    return;
  }
  const bool tapped = Tap(Visible<ui::MessageBoxView>(), ui::MessageBoxView::kButtonPath);
  // Looked up before the hide, as ChildAt gives nothing for an inactive button. The reference is
  // then kept, so its listeners can be counted once more afterwards. A count of -1 means no button
  // was found, for instance because the tap had already hidden the box.
  engine::Ref<engine::GameObject> button = ChildAt(box, ui::MessageBoxView::kButtonPath);
  engine::Ref<engine::Button> control = button ? button->GetComponent<engine::Button>() : nullptr;
  const int before = control ? control->onClick.listenerCount() : -1;
  ui::ViewCommands::Hide(kMessageBoxId);
  const int after = control ? control->onClick.listenerCount() : -1;
  say("lobby tour: the player " + std::string(tapped ? "taps" : "finds no") + " its button: the action ran " +
      std::to_string(boxActions_) + " time(s); the box hidden, its button's listeners " + std::to_string(before) +
      " before, " + std::to_string(after) + " after");
  // The hide above is what the listener counts are about; closing comes after both counts are
  // taken.
  ui::ViewCommands::Close(kMessageBoxId);
  step_ = kDragSteps;
}

// A finger on the lobby card's character preview: pressed, moved right over two frames, lifted; the model
// turns with the finger while it is the only touch, and the lifted finger's quick flick leaves no spin.
void LobbyTour::PreviewDragStep(const Say& say) {
  // Fetched again on each of the drag's frames, since the card may change or close its preview
  // while the finger is down.
  ui::CharacterPreview* preview = ui::ModelPreviewModule::GetInstance().GetCharacterPreview();
  engine::Ref<engine::GameObject> area = preview ? preview->DragArea() : nullptr;
  engine::Ref<engine::Transform> model = preview ? preview->rotator.target : nullptr;
  if (!area || !model || !area->activeInHierarchy()) {
    // Takes away a touch left from an earlier frame of the drag, which would otherwise stay down
    // for the phases that follow.
    engine::Input::SetTouches({});
    say("lobby tour: the lobby card shows no preview to turn");
    step_ = kKindSteps;
    return;
  }
  // Sets the touch and the mouse position together, so code reading either one sees the same
  // finger. The phases used go with the events: 0 with the press, 1 with each move, 3 with the
  // lift.
  auto touch = [this](int phase) {
    engine::Input::SetTouches({engine::Touch{0, finger_, {}, phase}});
    engine::Input::SetMousePosition({finger_.x, finger_.y, 0});
  };
  // Five frames in all: press, two moves, lift, report. The model therefore turns for a total
  // finger travel of twice kDragStep.
  switch (step_ - kDragSteps) {
    case 0:
      // Kept for the report four frames later, when the model has already turned.
      yawBefore_ = model->eulerAngles().y;
      finger_ = engine::TouchInput::ScreenCentreOf(area);
      touch(0);
      // A fresh event for each drag, kept in a member because the moves and the lift on later
      // frames must continue the one that was pressed.
      drag_ = engine::PointerEventData{};
      drag_.position = finger_;
      engine::EventSystem::PointerDown(area, drag_);
      break;
    case 1:
    case 2:
      finger_.x += kDragStep;
      touch(1);
      engine::EventSystem::Move(drag_, finger_);
      break;
    case 3:
      touch(3);
      engine::EventSystem::PointerUp(area, drag_);
      break;
    default: {
      // One frame after the lift, so the touch was there with its last phase for a whole frame
      // before it is removed. The rotator's state is read on this frame too, when a spin left by
      // the flick would show.
      engine::Input::SetTouches({});
      const ui::DragRotator& rotator = preview->rotator;
      std::ostringstream out;
      out.setf(std::ios::fixed);
      out.precision(1);
      out << "lobby tour: a finger turned the card's preview from yaw " << yawBefore_ << " to " << model->eulerAngles().y
          << "; the rotator " << (rotator.dragging ? "still drags" : "let go") << ", "
          << (rotator.inertiaActive ? "spinning on" : "no spin");
      say(out.str());
      step_ = kKindSteps;
      return;
    }
  }
  ++step_;
}

// The card's preview by kind: an item, then the character with its default skins, then the character in
// its showcase skin set asks for the showcase, which plays half a second later; last the card's own preview
// (its character, no skin set, its view) comes back.
void LobbyTour::PreviewKindsStep(double step, const Say& say) {
  ui::ModelPreviewModule& previews = ui::ModelPreviewModule::GetInstance();
  switch (step_ - kKindSteps) {
    case 0: {
      ui::CharacterPreview* card = previews.GetCharacterPreview();
      // Area, character and view are noted before anything is swapped. The later steps open their
      // previews in this same area, and the last one needs all three to bring the card back.
      previewArea_ = card ? card->DragArea() : nullptr;
      cardCharacter_ = previews.GetCharacterId();
      cardView_ = ui::ModelPreviewModule::CurrentViewType;
      // Character number 0 counts as no character. Without an area or a character there is nothing
      // to restore later, so the phase is skipped whole.
      if (!previewArea_ || cardCharacter_ == 0) {
        say("lobby tour: the lobby card shows no character preview to swap");
        step_ = kSettingsSteps;
        return;
      }
      {
        // The card's stage floor: its outline normals baked into the colours when the stage was built.
        engine::Ref<engine::GameObject> root = previews.GetSceneRoot();
        engine::Ref<engine::Transform> floor = root ? root->transform()->Find("Floor") : nullptr;
        engine::Ref<engine::MeshFilter> filter = floor ? floor->gameObject()->GetComponent<engine::MeshFilter>() : nullptr;
        engine::Ref<engine::Mesh> mesh = filter ? filter->sharedMesh : nullptr;
        std::ostringstream out;
        out.setf(std::ios::fixed);
        out.precision(2);
        out << "lobby tour: the card's stage floor carries ";
        // Two colours are needed, as the report reads the first for the edge and the second for
        // the top. A missing floor, filter or mesh ends in the same answer as too few colours.
        if (mesh && mesh->colors().size() > 1) {
          const engine::Color edge = mesh->colors()[0], flat = mesh->colors()[1];
          out << "baked outline normals: on its edge " << edge.r << "/" << edge.g << "/" << edge.b << ", on its top "
              << flat.r << "/" << flat.g << "/" << flat.b;
        } else {
          out << "no baked outline normals";
        }
        say(out.str());
        ui::CharacterPreview* open = previews.GetCharacterPreview();
        say(std::string("lobby tour: the preview's main camera renders ") +
            (open && open->camera && open->camera->depthTextureMode() != engine::Camera::kDepthTextureNone
                 ? "a depth texture"
                 : "no depth texture"));
      }
      // Shown in the card's own area, so the report can tell whether the item took the character
      // preview's place or stands beside it.
      previews.OpenByKind(kPreviewItem, previewArea_, kItemKind);
      ui::ItemPreview* item = previews.GetItemPreview();
      say("lobby tour: the card's preview shows item " + std::to_string(kPreviewItem) + " by its kind: " +
          (item && item->model ? "a model in view " + std::to_string(item->GetViewType()) : std::string("no model")) +
          ", preview kind " + std::to_string(ui::ModelPreviewModule::CurrentKind) + "; the character preview " +
          (previews.GetCharacterPreview() ? "still open" : "closed") + "; the item preview " +
          (previews.IsIdle() ? "idle" : "busy"));
      break;
    }
    case 1:
      // Uses the character noted in step 0, because the item has been on show since then.
      previews.OpenByKind(cardCharacter_, previewArea_, kCharacterKind);
      say("lobby tour: the card's preview shows character " + std::to_string(previews.GetCharacterId()) +
          " by its kind with its default skins " + std::to_string(previews.GetSkinId()) + "/" +
          std::to_string(previews.GetSkinBId()) + "; the item preview " + (previews.GetItemPreview() ? "still open" : "closed"));
      break;
    case 2: {
      previews.OpenCharacter(cardCharacter_, previewArea_, kShowcaseSkinSet, 0, 0, 1, 0);
      previews.ReplayShowcase();
      // Starts the clock for the next step, which adds each frame's time to it.
      showcaseWait_ = 0;
      say("lobby tour: character " + std::to_string(previews.GetCharacterId()) + " in skin set " +
          std::to_string(previews.GetSkinSetId()) + " asks for its showcase: " + (previews.IsIdle() ? "idle" : "busy"));
      break;
    }
    case 3: {
      ui::CharacterPreview* preview = previews.GetCharacterPreview();
      showcaseWait_ += step;
      const bool playing = preview && preview->showcasePlaying;
      // Returns without advancing, so this step repeats until the showcase plays or the time is
      // up. With frames of 0.5 s it waits at 0.5, 1.0 and 1.5, and at 2.0 reports that it did not
      // start.
      if (!playing && showcaseWait_ < kShowcaseWaitSeconds) return;
      say(std::string("lobby tour: the showcase ") + (playing ? "plays" : "did not start") + "; the preview " +
          (previews.IsIdle() ? "idle" : "busy") + ", its drags " + (preview && preview->rotator.enabled ? "on" : "off"));
      break;
    }
    case 4: {
      // A skin set with a model of its own: its parts hang inactive on their bones, and its showcase triggers
      // the model's animators.
      previews.OpenCharacter(cardCharacter_, previewArea_, kParadeSkinSet, 0, 0, 1, 0);
      previews.ReplayShowcase();
      showcaseWait_ = 0;
      ui::CharacterPreview* preview = previews.GetCharacterPreview();
      engine::Ref<engine::GameObject> model = preview ? preview->model : nullptr;
      // Searches the transform directly instead of through ChildAt, which would give null for an
      // inactive part. That way a hidden part can be told from a missing one.
      engine::Ref<engine::Transform> part = model ? model->transform()->Find(kParadePartPath) : nullptr;
      say("lobby tour: character " + std::to_string(previews.GetCharacterId()) + " in skin set " +
          std::to_string(previews.GetSkinSetId()) + " shows the model " + (model ? model->name() : std::string("-")) +
          " with " + std::to_string(preview ? preview->animators.size() : 0) + " animator(s); its part " +
          (part ? (part->gameObject()->activeSelf() ? "shown" : "hidden") + std::string(" on its bone") : "missing"));
      break;
    }
    case 5: {
      ui::CharacterPreview* preview = previews.GetCharacterPreview();
      // The same wait as for the first showcase, from the zero set in the step before, so the time
      // spent there doesn't count here.
      showcaseWait_ += step;
      const bool playing = preview && preview->showcasePlaying;
      if (!playing && showcaseWait_ < kShowcaseWaitSeconds) return;
      say(std::string("lobby tour: the model's showcase ") + (playing ? "plays" : "did not start"));
      break;
    }
    default:
      // Puts back what step 0 noted: the character, no skin set, and the card's view in the place
      // where the swaps above pass 1.
      previews.OpenCharacter(cardCharacter_, previewArea_, 0, 0, 0, cardView_, 0);
      say("lobby tour: the card's own preview is back: character " + std::to_string(previews.GetCharacterId()) +
          " in view " + std::to_string(ui::ModelPreviewModule::CurrentViewType) + ", skin set " +
          std::to_string(previews.GetSkinSetId()));
      step_ = kSettingsSteps;
      return;
  }
  ++step_;
}

// The settings by their page strip: the general page's frame rate and quality, the operation page's
// control scheme and the reminders page's first reminder, each changed and then put back; the
// close button saves them.
void LobbyTour::SettingsPagesStep(const Say& say) {
  using ui::GeneralSettingsPage;
  using ui::OperationSettingsPage;
  const std::string general = std::string(ui::SettingsView::kContentPath) + "/Page0/" + GeneralSettingsPage::kContentPath;
  const std::string modes = std::string(ui::SettingsView::kContentPath) + "/Page1/" + OperationSettingsPage::kModesPath;
  const std::string tabs = std::string(ui::SettingsView::kTabBarPath) + "/";
  util::SettingsStore* store = ui::SettingsView::GetStore();
  render::QualityManager& quality = render::QualityManager::GetInstance();
  ui::SettingsView* settings = Visible<ui::SettingsView>();
  // Holds settings by reference, because the first step looks the view up again after opening it
  // and the page must come from that one. Gives -1 when no settings or no current page is there.
  auto page = [&settings] { return settings && settings->Current() ? settings->Current()->GetIndex() : -1; };
  // Turns a frame rate into its place among the four options. A rate that isn't in the table
  // counts as the first.
  auto rateIndex = [](int rate) {
    for (int i = 0; i < 4; ++i) {
      if (GeneralSettingsPage::kFrameRates[i] == rate) return i;
    }
    return 0;
  };
  switch (step_ - kSettingsSteps) {
    case 0:
      ui::ViewCommands::Open(kSettingsId, kEditorLayer, {});
      settings = Visible<ui::SettingsView>();
      // The later steps read the store without checking it again, so they may run only after both
      // have been found here.
      if (!settings || !store) {
        say("lobby tour: the settings did not open");
        step_ = kSpeakerSteps;
        return;
      }
      say("lobby tour: the settings open on page " + std::to_string(page()) + " of their strip of " +
          std::to_string(settings->TabBar() ? settings->TabBar()->items().size() : 0));
      break;
    case 1: {
      // Noted before the first press, because the last step picks these options again to put the
      // settings back.
      frameRateBefore_ = store->Record().general.frameRate;
      // A saved option outside the four levels is read as the nearest one, so it indexes no further.
      qualityBefore_ = std::clamp(quality.GetQualityOption(), 0, 3);
      // The next option, starting over after the last, so it always differs from the current one:
      // index 1 gives 2, and index 3 gives (3 + 1) % 4 = 0.
      const int rate = (rateIndex(frameRateBefore_) + 1) % 4;
      const int level = (qualityBefore_ + 1) % 4;
      // The quality is pressed only if the frame rate's option was found, so the report's "picks"
      // stands for both.
      const bool pressed = Press(settings, general + "/" + GeneralSettingsPage::kFrameRatePath + "/" +
                                               GeneralSettingsPage::kFrameRateOptions[rate]) &&
                           Press(settings, general + "/" + GeneralSettingsPage::kQualityPath + "/" +
                                               GeneralSettingsPage::kQualityOptions[level]);
      // The frame rate's help line shows its tip; a tap on the tip's catcher puts it away.
      const bool help = Press(settings, general + "/" + GeneralSettingsPage::kHelpPaths[0]);
      ui::FloatingTooltipView* tip = ui::ViewManager::GetInstance().GetView<ui::FloatingTooltipView>();
      // Asks the tip itself on each call, once after the help was pressed and once after the
      // catcher was clicked.
      auto tipShown = [tip] { return tip && tip->tip() && tip->tip()->activeSelf(); };
      const bool shown = tipShown();
      bool caught = false;
      // The catcher is clicked only while it is active. Otherwise the tip is reported as left,
      // even if it was shown.
      if (tip && tip->catcher() && tip->catcher()->activeInHierarchy()) {
        engine::EventSystem::Click(tip->catcher());
        caught = !tipShown();
      }
      say("lobby tour: the player " + std::string(help ? "taps" : "finds no") + " the general page's first help: its tip " +
          (shown ? "shown" : "not shown") + ", then " + (caught ? "put away by a tap on it" : "left"));
      say("lobby tour: the player " + std::string(pressed ? "picks" : "finds no") + " frame rate " +
          GeneralSettingsPage::kFrameRateOptions[rate] + " and quality " + GeneralSettingsPage::kQualityOptions[level] +
          ": the settings hold " + std::to_string(store->Record().general.frameRate) + " fps, the quality option " +
          std::to_string(quality.GetQualityOption()) + " at " + std::to_string(quality.GetTargetFrameRate()) + " fps");
      break;
    }
    case 2: {
      // Held to the three schemes, as the number indexes the option names here and again when the
      // scheme is put back. The next one wraps around: scheme 2 gives (2 + 1) % 3 = 0.
      schemeBefore_ = std::clamp(store->Record().slot.scheme, 0, 2);
      const int mode = (schemeBefore_ + 1) % 3;
      const bool tab = Press(settings, tabs + "Operation");
      const int shown = page();
      const bool pressed = Press(settings, modes + "/" + OperationSettingsPage::kOptionNames[mode]);
      say("lobby tour: the page strip " + std::string(tab ? "turns" : "does not turn") + " to page " +
          std::to_string(shown) + "; the player " + (pressed ? "picks" : "finds no") + " control scheme " +
          OperationSettingsPage::kOptionNames[mode] + ": the settings hold scheme " +
          std::to_string(store->Record().slot.scheme));
      break;
    }
    case 3: {
      // A sensitivity preset on the first group moves its sliders; the earlier mode puts them back.
      const bool tab = Press(settings, tabs + "Sensitivity");
      // Null when the strip did not turn to the sensitivity page. The step then reports that and
      // still advances, so the reminders come next.
      auto* page2 = settings ? dynamic_cast<ui::SensitivitySettingsPage*>(settings->Current()) : nullptr;
      if (!tab || !page2) {
        say("lobby tour: the page strip shows no sensitivity page");
        break;
      }
      ui::SensitivityGroup& group = page2->group(0);
      const int before = std::clamp(group.mode(), 0, 3);
      // Picks a preset that differs from the current mode: mode 1 gives preset 2, and modes 0, 2
      // and 3 give preset 1.
      const int preset = before == 1 ? 2 : 1;
      const std::string modesPath = std::string(ui::SettingsView::kContentPath) + "/Page2/" +
                                    ui::SensitivitySettingsPage::kContentPath + "/" +
                                    ui::SensitivitySettingsPage::kGroupNames[0] + "/" + ui::SensitivityGroup::kModesPath + "/";
      const std::vector<int>& ids = ui::SensitivitySettingsPage::GroupIds(0);
      // The value of the group's first slider without its fraction, or "none" if the group has no
      // ids or no such slider. It is read three times: before the preset, on it, and after the way
      // back.
      auto first = [&group, &ids] {
        const ui::SliderItem* item = ids.empty() ? nullptr : group.slider(ids.front());
        return item ? std::to_string(static_cast<int>(item->value())) : std::string("none");
      };
      const std::string was = first();
      const bool pressed = Press(settings, modesPath + ui::SensitivityGroup::kModeNames[preset]);
      const std::string onPreset = first();
      const int chosen = group.mode();
      // Put back at once, within the same step, so the last step has no sensitivity to restore.
      // Its effect shows in the mode and the slider value at the end of the report.
      Press(settings, modesPath + ui::SensitivityGroup::kModeNames[before]);
      say("lobby tour: the page strip turns to page " + std::to_string(page()) + "; the player " +
          (pressed ? "picks" : "finds no") + " preset " + std::to_string(preset) + " for the first sensitivity group (mode " +
          std::to_string(chosen) + "): its first slider " + was + " -> " + onPreset + ", back to mode " +
          std::to_string(group.mode()) + " at " + first());
      break;
    }
    case 4: {
      const bool tab = Press(settings, tabs + "Reminders");
      // Read before the switch is pressed, so the report names the page the strip turned to.
      const int shown = page();
      const bool pressed = Press(settings, FirstReminderSwitch(false));
      say("lobby tour: the page strip " + std::string(tab ? "turns" : "does not turn") + " to page " +
          std::to_string(shown) + "; the player " + (pressed ? "switches" : "finds no switch for") +
          " the first reminder off: the settings hold it " + (store->Record().reminder.kind1 ? "on" : "off"));
      break;
    }
    case 5: {
      // Everything back as it was, page by page.
      Press(settings, FirstReminderSwitch(true));
      // Each page is turned to before its options are pressed, since Press finds only active ones.
      // The reminder goes first because its page is still open from the step before.
      Press(settings, tabs + "Operation");
      Press(settings, modes + "/" + OperationSettingsPage::kOptionNames[schemeBefore_]);
      Press(settings, tabs + "General");
      Press(settings, general + "/" + GeneralSettingsPage::kFrameRatePath + "/" +
                          GeneralSettingsPage::kFrameRateOptions[rateIndex(frameRateBefore_)]);
      Press(settings, general + "/" + GeneralSettingsPage::kQualityPath + "/" +
                          GeneralSettingsPage::kQualityOptions[qualityBefore_]);
      // Leaves by the player's own way out first. The report reads whether the settings hid before
      // the Close command below, which would otherwise hide the answer.
      const bool closed = Tap(settings, ui::SettingsView::kCloseButtonPath);
      say("lobby tour: the player puts the settings back (" + std::to_string(store->Record().general.frameRate) +
          " fps, quality option " + std::to_string(quality.GetQualityOption()) + ", scheme " +
          std::to_string(store->Record().slot.scheme) + ", the first reminder " +
          (store->Record().reminder.kind1 ? "on" : "off") + ") and leaves them by their close button: " +
          (!closed ? "nothing to tap" : Visible<ui::SettingsView>() ? "still up" : "hidden"));
      ui::ViewCommands::Close(kSettingsId);
      // Jumps straight to the next phase and returns, so the increment below doesn't skip its
      // first step.
      step_ = kSpeakerSteps;
      return;
    }
  }
  ++step_;
}

// The voice panel's speaker: a tap asks for the microphone permission and, granted, switches the
// speaker; a second tap switches it back.
void LobbyTour::SpeakerStep(const Say& say) {
  util::SettingsStore* store = ui::SettingsView::GetStore();
  // Opened only on the first step and only if the panel doesn't show yet. On later steps a missing
  // panel is left alone, and Press then finds nothing to tap.
  if (step_ == kSpeakerSteps && !Visible<ui::VoicePanelView>()) ui::ViewCommands::Open(kVoicePanelId, kEditorLayer, {});
  ui::VoicePanelView* panel = Visible<ui::VoicePanelView>();
  const std::string hit = std::string(ui::VoicePanelView::kWidgetPath) + "/" + ui::VoiceToggleWidget::kSpeakerPath + "/" +
                          ui::VoiceToggleWidget::kClickPath;
  // Reads the store on each call, so it follows the switch as it changes. Without a store it says
  // off, though the first step ends the tour in that case.
  auto speaker = [store] { return store && store->GetVoiceSettings().IsSpeakerOn() ? "on" : "off"; };
  switch (step_ - kSpeakerSteps) {
    case 0:
      if (!panel || !store) {
        say("lobby tour: no voice panel shows its speaker");
        step_ = kDone;
        return;
      }
      // Noted before the first tap, so the last report can set the final state beside the one the
      // tour found.
      speakerBefore_ = store->GetVoiceSettings().IsSpeakerOn();
      say(std::string("lobby tour: the player taps the voice panel's speaker (") + speaker() + "): " +
          (Press(panel, hit) ? "tapped" : "nothing to tap"));
      break;
    case 1:
      // What the first tap did is reported here, a frame later, and what this second one does in
      // the step after.
      say(std::string("lobby tour: the speaker is ") + speaker() + " after the tap; the player taps it again: " +
          (Press(panel, hit) ? "tapped" : "nothing to tap"));
      break;
    default:
      say(std::string("lobby tour: the speaker is ") + speaker() + " again (" + (speakerBefore_ ? "on" : "off") +
          " before)");
      // Closes the panel whether the tour opened it or found it open. With kDone set, Frame
      // returns at once from then on.
      ui::ViewCommands::Close(kVoicePanelId);
      step_ = kDone;
      return;
  }
  ++step_;
}

}  // namespace kestrel::host
