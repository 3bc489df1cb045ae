#pragma once
// The animation graph's assets as settings-asset files (JSON), by type name:
//
//   {"kind": "settings", "type": "ClipAsset", "fields": {
//      "Clip": {"name": "Walk", "length": 1.2, "loop": true},
//      "TimeSlot": "WalkPhase", "Behaviours": ["graph/WalkSpeed"]}}
//   {"kind": "settings", "type": "MotionSet", "fields": {"FadeDuration": 0.25, "Root": "graph/Walk"}}
//
// Parameters are written by name (ids are resolved when the asset is
// enabled). Other assets are named by their path in the resource folder
// ("Root", "Behaviours"); a path that holds no asset of the right kind is
// an error and leaves the reference empty. A clip is described in place.
// Node assets: ControllerAsset (Controller by path), Blend1DAsset
// (Parameter; Entries [{"Threshold", "Motion"}]), Blend2DAsset and
// DirectionalBlendAsset (ParameterX, ParameterY; Entries [{"Position": [x,
// y], "Motion"}]), SideMotionAsset, HumanIKAsset, LookAtAsset, LimbIKAsset,
// LayerMixerAsset (Layers [{"Motion", "Additive", "Mask": {"name", "Paths":
// [...]}}]), RagdollAsset (WeightCurve, Threshold), SequenceAsset (Motions
// [...]), StateMachineAsset (States [{"Values", "Motion", "WeightSlot",
// "FadeDuration", "RestartOnReentry", "Transitions": [{"FromState",
// "Motion", "FadeDuration", "BlendDuration", "BlendInSeconds"}]}]) and
// PlaceholderAsset, fields named as their members. A motion is a node
// asset's path or a clip in place; a float value is a number or the name
// of the parameter it follows. Curves are {"Keys": [[t, v, in, out], ...]}.
// Behaviour assets: SpeedParameterAsset (Parameter), MinSpeedParameterAsset
// (Parameter, MinSpeed), ConstantSpeedAsset (Speed), FreezeTimeAsset,
// NormalizedTimeAsset (Parameter), RemappedTimeAsset (Parameter, Min, Max),
// TimeEventAsset (Threshold, Target, Kind, Value), ClipSoundEventsAsset
// (GateParameter, GateThreshold, WindowEvent, EndEvent, WindowStart,
// WindowEnd, Gated). Prefab components: Animator, and AnimGraph (UpdateMode;
// MotionSet and RagdollAsset by path). Safe to call more than once.

namespace kestrel {

void RegisterGraphAssets();

}  // namespace kestrel
