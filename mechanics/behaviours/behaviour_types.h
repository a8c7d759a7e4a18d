#pragma once

namespace tug {
/// Links in the level behaviours (CowEatGrass, GiraffeEatGrass, Level24Catch, Level25Rope,
/// Level26Arrow, Level26Bow, Level27Push, Level29Detect, Pants, Spawn, DisableInLevel, FirstStep,
/// DelayDisplay, TextAnim, MoveTransform, TestOnMouse) and the feedback components
/// (ImpactFeedback, AnimalReaction, FingerHint, HangingToy, SwingSound, PopIn) so that content can
/// name them.
void RegisterBehaviourTypes();
}  // namespace tug
