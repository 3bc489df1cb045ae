// The item and config-model previews in a small preview scene: which
// attachment slots a list fills, the focus points from the model's record,
// view types and their alternative presets, refusals, the smoothed config
// zoom and the pivot's rotation kept in its holder.
#include <gtest/gtest.h>

#include <optional>

#include "ui/preview/ModelPreviewModule.h"
#include "ui/preview/PreviewViews.h"
#include "../UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::Ref;
using engine::Vector3;

// Sets up a preview scene with a pivot and its rotation holder, plus one settings component each
// for kinds 2 and 3, and runs ItemPreview and ConfigModelPreview from Open to Close. Models come
// from builder hooks instead of real assets: the item builder hands the fixture's record to the
// preview and notes the id and attachments it was asked for. A test therefore changes the record
// before Open, because the focus points are worked out from it there. View changes are requested
// with SetViewType and carried out by the updates in Tick.
class ItemPreviewTest : public UiTestBase {
 protected:
  ItemPreviewTest() {
    root = engine::GameObject::Create(PreviewViewBase::kRootName);
    camera = Under("Main", Under("Cameras", root))->AddComponent<engine::Camera>();
    modelRoot = Under("ModelRoot", root);
    pivot = Under("Pivot", modelRoot);
    focus = Under("Focus", pivot);
    holder = pivot->AddComponent<PreviewRotationHolder>();
    // Both kinds get the same numbers, so the item and config tests can expect the same fields of
    // view. The last line of the loop stores each component in the member for its kind.
    for (int kind : {2, 3}) {
      Ref<PreviewViewSettings> s = Under(kind == 2 ? "ItemSettings" : "ConfigSettings", modelRoot)->AddComponent<PreviewViewSettings>();
      s->kind = kind;
      s->fov1 = 30;
      s->fov2 = 20;
      s->fov3 = 10;
      // The alternative values 6 and 4 differ from the normal 20 and 10, so a target shows which
      // preset was chosen.
      s->itemAltFov2 = 6;
      s->itemAltFov3 = 4;
      s->position1 = {0, 0};
      s->position2 = {0, -1};
      s->position3 = {0, -2};
      s->itemAltPosition3 = {5, 5};
      s->modelDepth = 2;
      (kind == 2 ? item : config) = s;
    }
    // These matrices hold a translation and nothing else, so the expected focus points can be read
    // straight from them: {1, 2, 3} and {0, 0, 4}.
    record.firstSocket = engine::Matrix4x4::TRS({1, 2, 3}, engine::Quaternion::identity(), {1, 1, 1});
    record.secondSocket = engine::Matrix4x4::TRS({0, 0, 4}, engine::Quaternion::identity(), {1, 1, 1});
    record.firstViewEuler = {0, 45, 0};
    record.secondViewEuler = {0, 135, 0};
    PreviewModelHooks::SetItemBuilder([this](int id, ItemFocusInfo& r, const std::vector<int>* attachments) {
      requested = id;
      // Keeps a null list apart from an empty one: null becomes nullopt, while an empty list stays
      // a value.
      sawAttachments = attachments ? std::optional<std::vector<int>>(*attachments) : std::nullopt;
      r = record;
      return engine::GameObject::Create("Item" + std::to_string(id));
    });
    PreviewModelHooks::SetConfigBuilder([](int row) { return engine::GameObject::Create("Row" + std::to_string(row)); });
  }
  ~ItemPreviewTest() override {
    // The hooks are static and the item builder captures this fixture, so leaving it set would let
    // a later test call into a destroyed object.
    PreviewModelHooks::SetItemBuilder(nullptr);
    PreviewModelHooks::SetConfigBuilder(nullptr);
  }
  static Ref<engine::GameObject> Under(const char* name, const Ref<engine::GameObject>& parent) {
    Ref<engine::GameObject> go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
  // A template, so both preview classes can use it. Each step advances the clock, then runs Update
  // and then LateUpdate, and the tests depend on both calls.
  template <class P>
  void Tick(P& p, int frames, double dt = 0.05) {
    for (int i = 0; i < frames; ++i) {
      Frame(dt);
      p.Update();
      p.LateUpdate();
    }
  }

  Ref<engine::GameObject> root, modelRoot, pivot, focus;
  Ref<engine::Camera> camera;
  Ref<PreviewRotationHolder> holder;
  Ref<PreviewViewSettings> item, config;
  ItemFocusInfo record;
  int requested = 0;
  std::optional<std::vector<int>> sawAttachments;
};

TEST_F(ItemPreviewTest, AttachmentListsFillTheSlotsTheyName) {
  // The position in the list names the slot. In {0, 7} the zero leaves the first slot empty and 7
  // fills the second, while {5000} has an entry in first position and still fills neither.
  const std::vector<int> empty, reserved{5000}, secondOnly{0, 7}, firstOnly{12};
  struct Case {
    const std::vector<int>* ids;
    bool first, second;
  } cases[] = {{nullptr, false, false}, {&empty, false, false}, {&reserved, false, false},
               {&secondOnly, false, true}, {&firstOnly, true, false}};
  for (const Case& c : cases) {
    // For a null list, 99 takes the place of the size in the failure message, so it can be told
    // from an empty one.
    EXPECT_EQ(AttachmentSlots::HasFirst(c.ids), c.first) << (c.ids ? c.ids->size() : 99);
    EXPECT_EQ(AttachmentSlots::HasSecond(c.ids), c.second) << (c.ids ? c.ids->size() : 99);
  }
}

TEST_F(ItemPreviewTest, FocusPointsComeFromTheSocketsAndTheViewTypesUseTheirPresets) {
  ItemPreview p;
  const std::vector<int> attachments{12};
  // The last argument is the opening view type, hence the field of view of 30 checked below.
  p.Open(7, nullptr, &attachments, 1);
  ASSERT_TRUE(p.model);
  EXPECT_EQ(requested, 7);
  EXPECT_EQ(sawAttachments, attachments);
  EXPECT_EQ(p.model->transform()->parent(), pivot->transform()) << "hung under the pivot";
  EXPECT_EQ(p.firstFocus, Vector3(1, 2, 3)) << "a zero first point: the socket matrix";
  EXPECT_EQ(p.secondFocus, Vector3(0, 0, 4));
  EXPECT_EQ(p.firstFocusEuler, Vector3(0, 45, 0));
  EXPECT_FLOAT_EQ(p.GetFov(), 30);
  EXPECT_EQ(ModelPreviewModule::CurrentKind, 2);
  EXPECT_TRUE(p.rotator.autoRotate) << "the overview turns by itself";

  // [12]: the first attachment only, so view type 3 falls back to the alternative preset.
  Tick(p, 40);
  // The forty ticks above are two seconds, which let the opening view settle so that this request
  // is not refused.
  ASSERT_TRUE(p.SetViewType(3));
  EXPECT_FLOAT_EQ(p.targetFov, 4);
  EXPECT_EQ(p.targetPosition, engine::Vector2(5, 5));
  EXPECT_FALSE(p.rotator.autoRotate);
  EXPECT_FLOAT_EQ(p.GetViewStart(3), 4);
  // The model is moved by the negated focus point, so {1, 2, 3} becomes (-1, -2, -3) and that
  // point lands on the pivot.
  EXPECT_EQ(p.modelStartPosition, Vector3(-1, -2, -3)) << "starting at the negated first focus";

  // Accepted straight after the request for 3, because no update has run yet. The refusal begins
  // once a tick has set transitioning, as the next check but one shows.
  ASSERT_TRUE(p.SetViewType(2));
  EXPECT_FLOAT_EQ(p.targetFov, 20) << "the first attachment is there";
  EXPECT_EQ(p.modelTargetPosition, Vector3(-1, -2, -3));
  Tick(p, 1);
  EXPECT_TRUE(p.transitioning);
  EXPECT_FALSE(p.SetViewType(1)) << "refused mid-transition";
  // Sixty ticks make three seconds, enough for the approach to finish.
  Tick(p, 60);
  EXPECT_EQ(p.appliedViewType, 2);
  EXPECT_NEAR(p.model->transform()->localPosition().x, -1, 1e-4f) << "the focus came to the pivot";

  pivot->transform()->SetRotation(engine::Quaternion::Euler({0, 30, 0}));
  Tick(p, 1);
  EXPECT_NEAR(holder->rotation.eulerAngles().y, 30, 1e-3f) << "the holder mirrors the pivot every frame";
  // The ticks keep the holder's rotation current, and RefreshEuler brings its eulerAngles in line
  // before they are read.
  holder->RefreshEuler();
  EXPECT_NEAR(holder->eulerAngles.y, 30, 1e-3f);

  p.Close();
  EXPECT_FALSE(p.model);
  EXPECT_TRUE(p.closed);
}

TEST_F(ItemPreviewTest, AFirstPointAndOffsetsStandInWithoutAttachmentsAndNoModelRefusesViewTypes) {
  // Set before Open, since the builder copies the record during that call. Without a list the
  // first point is used as it is and the second offset is negated, in place of the socket
  // positions {1, 2, 3} and {0, 0, 4}.
  record.firstPoint = {9, 0, 0};
  record.secondOffset = {0, 1, 0};
  {
    ItemPreview p;
    p.Open(3, nullptr, nullptr, 1);
    EXPECT_EQ(p.firstFocus, Vector3(9, 0, 0));
    EXPECT_EQ(p.secondFocus, Vector3(0, -1, 0)) << "the negated offset";
    EXPECT_FALSE(sawAttachments.has_value()) << "no list passes none";
    p.Close();
  }
  // With no builder, Open still returns but leaves the preview without a model.
  PreviewModelHooks::SetItemBuilder(nullptr);
  ItemPreview p;
  p.Open(4, nullptr, nullptr, 1);
  EXPECT_FALSE(p.model);
  // A value other than zero, so that the last check proves the refused call reset it.
  p.progress = 3;
  EXPECT_FALSE(p.SetViewType(2));
  EXPECT_EQ(p.requestedViewType, 2) << "the request is kept";
  EXPECT_FLOAT_EQ(p.progress, 0);
}

TEST_F(ItemPreviewTest, ConfigModelsJumpToPresetOneApproachOthersAndZoomSpeedZeroHolds) {
  ConfigModelPreview p;
  p.Open(21, nullptr, 2);
  ASSERT_TRUE(p.model);
  EXPECT_EQ(p.model->name(), "Row21");
  EXPECT_FLOAT_EQ(modelRoot->transform()->localPosition().z, 2) << "the model depth";
  // Opened with view type 2, the preview already stands at that preset's 20 before the first tick.
  EXPECT_FLOAT_EQ(p.GetFov(), 20);
  EXPECT_EQ(ModelPreviewModule::CurrentKind, 3);
  // The fixture does not set this angle, so the 90 degrees come from the settings' default.
  EXPECT_NEAR(pivot->transform()->eulerAngles().y, 90, 1e-3f) << "the settings' pivot angle";
  Tick(p, 1);
  EXPECT_NEAR(pivot->transform()->eulerAngles().y, 0, 1e-3f) << "until the first late update";

  p.SetViewType(1);
  EXPECT_FLOAT_EQ(p.GetFov(), 30) << "view type 1 jumps at once";
  EXPECT_EQ(p.modelRootRect->anchoredPosition(), engine::Vector2(0, 0));

  p.SetViewType(3);
  Tick(p, 1);
  // Remembered as the halfway value, which both later checks compare against.
  const float moving = p.GetFov();
  EXPECT_LT(moving, 30);
  EXPECT_GT(moving, 10) << "other view types are approached";
  // Unlike the item preview, this one takes a new target in the middle of an approach.
  p.SetViewType(0);
  EXPECT_FLOAT_EQ(p.targetFov, 30);
  EXPECT_FLOAT_EQ(p.GetFov(), moving) << "0 takes preset 1's targets without the jump";

  p.zoomSpeed = 0;
  p.SetViewType(3);
  // A full second of ticks passes, so a zoom with any speed would have moved visibly.
  Tick(p, 20);
  EXPECT_FLOAT_EQ(p.GetFov(), moving) << "zoom speed 0 never progresses";
  EXPECT_FLOAT_EQ(p.progress, 0);
  p.Close();
}

}  // namespace
}  // namespace kestrel::ui::testing
