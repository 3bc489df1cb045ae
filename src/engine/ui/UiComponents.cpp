/*
 * Binds the type names and field names found in scene and prefab files to C++ component types and
 * to the code that stores each value. Every type is registered first and then given its fields
 * under the same name string, sometimes over several calls that add to one another. Plain values
 * go straight into a member or through a setter, while handlers that check a value return false to
 * refuse it. Links to other components go through RefField or RefMember and are filled in after
 * the whole file is built, so their callbacks can rely on values read earlier. Two templates hold
 * the fields shared by graphics and by controls.
 */
#include "engine/ui/UiComponents.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SerializedFields.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformRefs.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"

namespace kestrel::engine {

namespace {

/// An enumeration stored as its number, refused outside [lo, hi].
template <class T, class E>
void EnumMember(const std::string& type, std::string name, E T::*member, int lo, int hi) {
  // The handler runs later, when a file is read, so it captures the member pointer and both bounds
  // by value rather than by reference.
  SerializedFields::Of<T>(type).Custom(std::move(name), [member, lo, hi](T& o, const FieldValue& v) {
    int n = 0;
    // The range is tested before the cast, so a refused number leaves the member as it was. With
    // renderMode's bounds 0 and 2, a stored 2 is taken and a 3 is refused.
    if (!v.Get(n) || n < lo || n > hi) return false;
    o.*member = static_cast<E>(n);
    return true;
  });
}

// Fields common to Image, RawImage and Text. T is the concrete type, because each type name has
// its own set of fields and its handlers receive that type.
template <class T>
void GraphicFields(const std::string& type) {
  SerializedFields::Of<T>(type)
      .Custom("color",
              [](T& g, const FieldValue& v) {
                Color c;
                // Read into a local first, so SetColor runs only with a colour that was read in
                // full.
                if (!v.Get(c)) return false;
                g.SetColor(c);
                return true;
              })
      .Custom("raycastTarget", [](T& g, const FieldValue& v) { return v.Get(g.raycastTarget); });
}

// Fields common to the controls that can be switched off. The registered name must be the one T
// was registered under, since both calls below add to that name's fields.
template <class T>
void SelectableFields(const std::string& type) {
  SerializedFields::Of<T>(type).Custom("interactable", [](T& s, const FieldValue& v) {
    bool on = true;
    if (!v.Get(on)) return false;
    s.SetInteractable(on);
    return true;
  });
  // A reference cannot be set while the file is still being read, as its object may not exist yet,
  // so this one takes the deferred route.
  RefField<T, Graphic>(type, "targetGraphic", [](T& s, Ref<Graphic> g) { s.targetGraphic = g; });
}

void RegisterLayout() {
  ComponentRegistry::Register<RectTransform>("RectTransform");
  SerializedFields::Of<RectTransform>("RectTransform")
      .Setter("anchorMin", &RectTransform::SetAnchorMin)
      .Setter("anchorMax", &RectTransform::SetAnchorMax)
      .Setter("pivot", &RectTransform::SetPivot)
      .Setter("sizeDelta", &RectTransform::SetSizeDelta)
      .Setter("anchoredPosition", &RectTransform::SetAnchoredPosition);

  ComponentRegistry::Register<Canvas>("Canvas");
  EnumMember<Canvas>("Canvas", "renderMode", &Canvas::renderMode, 0, 2);
  SerializedFields::Of<Canvas>("Canvas")
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("scaleFactor", &Canvas::scaleFactor)
      .Field("overrideSorting", &Canvas::overrideSorting);

  ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
  EnumMember<CanvasScaler>("CanvasScaler", "uiScaleMode", &CanvasScaler::uiScaleMode, 0, 2);
  SerializedFields::Of<CanvasScaler>("CanvasScaler")
      .Field("scaleFactor", &CanvasScaler::scaleFactor)
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);

  ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
  // Alpha goes through its setter while the three flags are written directly, so only a change of
  // alpha can trigger further work in the component.
  SerializedFields::Of<CanvasGroup>("CanvasGroup")
      .Setter("alpha", &CanvasGroup::SetAlpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

void RegisterGraphics() {
  // These two and RectMask2D get a name but no fields here; colour and raycastTarget are added per
  // concrete graphic further down.
  ComponentRegistry::Register<Graphic>("Graphic");
  ComponentRegistry::Register<MaskableGraphic>("MaskableGraphic");
  ComponentRegistry::Register<RectMask2D>("RectMask2D");
  ComponentRegistry::Register<Mask>("Mask");
  SerializedFields::Of<Mask>("Mask").Field("showMaskGraphic", &Mask::showMaskGraphic);

  ComponentRegistry::Register<Image>("Image");
  GraphicFields<Image>("Image");
  EnumMember<Image>("Image", "type", &Image::type, 0, 3);
  EnumMember<Image>("Image", "fillMethod", &Image::fillMethod, 0, 4);
  // Adds to the fields GraphicFields and EnumMember have already given Image, so a new field can
  // join any of these calls.
  SerializedFields::Of<Image>("Image")
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("preserveAspect", &Image::preserveAspect)
      .Setter("fillAmount", &Image::SetFillAmount);

  ComponentRegistry::Register<RawImage>("RawImage");
  GraphicFields<RawImage>("RawImage");
  // The rectangle is stored as four numbers and handed to Rect in the same order: [0, 0, 0.5, 0.5]
  // becomes Rect(0, 0, 0.5, 0.5).
  SerializedFields::Of<RawImage>("RawImage").Custom("uvRect", [](RawImage& r, const FieldValue& v) {
    Vector4 xywh;
    if (!v.Get(xywh)) return false;
    r.uvRect = Rect(xywh.x, xywh.y, xywh.z, xywh.w);
    return true;
  });

  ComponentRegistry::Register<Text>("Text");
  GraphicFields<Text>("Text");
  SerializedFields::Of<Text>("Text")
      .Custom("text",
              [](Text& t, const FieldValue& v) {
                std::string s;
                if (!v.Get(s)) return false;
                t.SetText(std::move(s));
                return true;
              })
      .Field("fontSize", &Text::fontSize)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("richText", &Text::richText);
}

void RegisterControls() {
  ComponentRegistry::Register<Selectable>("Selectable");

  ComponentRegistry::Register<Button>("Button");
  SelectableFields<Button>("Button");

  ComponentRegistry::Register<ToggleGroup>("ToggleGroup");
  SerializedFields::Of<ToggleGroup>("ToggleGroup").Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);

  ComponentRegistry::Register<Toggle>("Toggle");
  SelectableFields<Toggle>("Toggle");
  SerializedFields::Of<Toggle>("Toggle").Setter("isOn", &Toggle::SetIsOnWithoutNotify);
  // Resolved after the build, so the toggle already has its isOn value from the file when SetGroup
  // runs, whichever field was written first.
  RefField<Toggle, ToggleGroup>("Toggle", "group", [](Toggle& t, Ref<ToggleGroup> g) { t.SetGroup(g); });

  ComponentRegistry::Register<Slider>("Slider");
  SelectableFields<Slider>("Slider");
  SerializedFields::Of<Slider>("Slider")
      .Setter("minValue", &Slider::SetMinValue)
      .Setter("maxValue", &Slider::SetMaxValue)
      .Setter("wholeNumbers", &Slider::SetWholeNumbers)
      .Setter("value", &Slider::SetValueWithoutNotify);

  ComponentRegistry::Register<InputField>("InputField");
  SelectableFields<InputField>("InputField");
  SerializedFields::Of<InputField>("InputField")
      .Field("characterLimit", &InputField::characterLimit)
      .Custom("text", [](InputField& f, const FieldValue& v) {
        std::string s;
        if (!v.Get(s)) return false;
        f.SetTextWithoutNotify(std::move(s));
        return true;
      });
  SerializedFields::Of<InputField>("InputField").Custom("contentType", [](InputField& f, const FieldValue& v) {
    int n = 0;
    // The accepted numbers have a gap, which EnumMember's single range cannot express: 0, 2 and 3
    // are stored, 1 is refused.
    if (!v.Get(n) || (n != 0 && n != 2 && n != 3)) return false;
    f.contentType = static_cast<InputField::ContentType>(n);
    return true;
  });
  // The text component shows the field's text once both exist.
  RefField<InputField, Text>("InputField", "textComponent", [](InputField& f, Ref<Text> t) {
    // Assigned before the text is set again; the other way round, the new component would miss the
    // text already read.
    f.textComponent = t;
    f.SetTextWithoutNotify(f.text());
  });

  ComponentRegistry::Register<Dropdown>("Dropdown");
  SelectableFields<Dropdown>("Dropdown");
  // Options are texts, or objects {"text": ...}; the value is applied after them
  // so that the file's field order does not matter.
  SerializedFields::Of<Dropdown>("Dropdown")
      .Custom("options",
              [](Dropdown& d, const FieldValue& v) {
                if (!v.IsArray()) return false;
                // The list is built aside and moved in at the end, so one bad entry refuses the
                // whole field and keeps the old options. ["Low", {"text": "High"}] gives two
                // options, Low and High.
                std::vector<Dropdown::OptionData> opts;
                for (size_t i = 0; i < v.size(); ++i) {
                  FieldValue e = v.At(i);
                  std::string text;
                  // Member is asked only when the entry is an object, after reading it as a plain
                  // string has failed.
                  if (!e.Get(text) && !(e.IsObject() && e.Member("text").Get(text))) return false;
                  opts.push_back({std::move(text), nullptr});
                }
                d.options = std::move(opts);
                d.RefreshShownValue();
                return true;
              })
      .Custom("value", [](Dropdown& d, const FieldValue& v) {
        int n = 0;
        if (!v.Get(n)) return false;
        // The callback outlives this call, so it holds a Ref and tests it before use instead of
        // keeping the bare reference. Returning true here means the number was accepted, not yet
        // applied.
        Ref<Dropdown> self(&d);
        SerializedFields::AfterBuild([self, n] {
          if (self) self->SetValueWithoutNotify(n);
        });
        return true;
      });
  // The caption arrives after the options were set and refreshed, so each caption setter refreshes
  // again to fill the new component.
  RefField<Dropdown, Text>("Dropdown", "captionText", [](Dropdown& d, Ref<Text> t) {
    d.captionText = t;
    d.RefreshShownValue();
  });
  RefField<Dropdown, Image>("Dropdown", "captionImage", [](Dropdown& d, Ref<Image> i) {
    d.captionImage = i;
    d.RefreshShownValue();
  });

  ComponentRegistry::Register<ScrollRect>("ScrollRect");
  SerializedFields::Of<ScrollRect>("ScrollRect")
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical);
  // Plain assignment is enough for these two, with no follow-up step, hence RefMember instead of a
  // RefField callback.
  RefMember<ScrollRect, RectTransform>("ScrollRect", "content", &ScrollRect::content);
  RefMember<ScrollRect, RectTransform>("ScrollRect", "viewport", &ScrollRect::viewport);

  ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
  EnumMember<ContentSizeFitter, ContentSizeFitter::FitMode>("ContentSizeFitter", "horizontalFit",
                                                             &ContentSizeFitter::horizontalFit, 0, 2);
  EnumMember<ContentSizeFitter, ContentSizeFitter::FitMode>("ContentSizeFitter", "verticalFit",
                                                             &ContentSizeFitter::verticalFit, 0, 2);

  ComponentRegistry::Register<Scrollbar>("Scrollbar");
  SelectableFields<Scrollbar>("Scrollbar");
  SerializedFields::Of<Scrollbar>("Scrollbar")
      .Setter("value", &Scrollbar::SetValueWithoutNotify)
      .Setter("size", &Scrollbar::SetSize);

  ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  // The handler returns Get's own result, so a value that cannot be read is reported as refused.
  SerializedFields::Of<HorizontalLayoutGroup>("HorizontalLayoutGroup").Custom("spacing", [](auto& g, const FieldValue& v) { return v.Get(g.spacing); });
  ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
  SerializedFields::Of<VerticalLayoutGroup>("VerticalLayoutGroup").Custom("spacing", [](auto& g, const FieldValue& v) { return v.Get(g.spacing); });
  ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
  SerializedFields::Of<GridLayoutGroup>("GridLayoutGroup")
      .Field("cellSize", &GridLayoutGroup::cellSize)
      .Field("spacing", &GridLayoutGroup::spacing)
      .Field("constraintCount", &GridLayoutGroup::constraintCount);
  EnumMember<GridLayoutGroup, GridLayoutGroup::Constraint>("GridLayoutGroup", "constraint",
                                                           &GridLayoutGroup::constraint, 0, 2);
  EnumMember<GridLayoutGroup, GridLayoutGroup::Axis>("GridLayoutGroup", "startAxis", &GridLayoutGroup::startAxis, 0, 1);

  ComponentRegistry::Register<LayoutElement>("LayoutElement");
  // The names in the file differ from the members here: "minWidth" fills minWidthValue and
  // "layoutPriority" fills priority. The strings are the file format, so a member can be renamed
  // freely but a string cannot.
  SerializedFields::Of<LayoutElement>("LayoutElement")
      .Field("minWidth", &LayoutElement::minWidthValue)
      .Field("minHeight", &LayoutElement::minHeightValue)
      .Field("preferredWidth", &LayoutElement::preferredWidthValue)
      .Field("preferredHeight", &LayoutElement::preferredHeightValue)
      .Field("flexibleWidth", &LayoutElement::flexibleWidthValue)
      .Field("flexibleHeight", &LayoutElement::flexibleHeightValue)
      .Field("layoutPriority", &LayoutElement::priority);
}

}  // namespace

// Keeps no flag of its own: a second call repeats every registration and relies on the registry
// and the field tables accepting that.
void RegisterUiComponents() {
  RegisterLayout();
  RegisterGraphics();
  RegisterControls();
}

}  // namespace kestrel::engine
