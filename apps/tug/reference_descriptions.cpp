// The one-line meanings of docs/components.md for what levels use: the level mechanics, physics,
// drawing and sound. A field content may set needs a line (on its type, or on the base that
// declares it) in one of the tables, or `tug validate --reference` fails.
#include "apps/tug/reference.h"

namespace tug {

// Supplies the text the component reference prints beside each type and field, as one table of
// string pairs and one function that joins it with the widget and app tables. The keys are a
// contract with DescriptionOf in reference.cpp, which asks for "Type" or "Type.field" and climbs
// from the type to its bases for a field, but never for a type's own line. The generator reads
// only the joined map, which is copied from the tables on the first call and stays fixed after
// that. Both functions hand out references to function-local statics, so callers share one copy
// and cannot change it.
const std::map<std::string, std::string>& LevelDescriptions() {
    // Keys must match the registry's names letter for letter, because the lookup is an exact map
    // find. A field line on the type itself wins over one on its base: for isTrigger on
    // BoxCollider2D the search tries "BoxCollider2D.isTrigger" first, finds nothing here, and
    // climbs until "Collider2D.isTrigger" answers. So a shared field needs one line on its base,
    // and a derived type needs its own only where the meaning differs. An empty meaning counts as
    // a missing one, and the generator then reports "no description for" that name.
    static const std::map<std::string, std::string> lines = {
        // ---- start screen ----
        {"Play",
         "On the start object (with a collider): a tap starts the level under the white "
         "screen and swaps the start screen for the playing field."},
        {"Play.StartGameplay", "The level's start screen (its first child)."},
        {"Play.Gameplay", "The playing field (its second child, stored inactive)."},
        {"Play.Open", "The picture's unsolved look, shown while the level is played."},
        {"Play.End", "The picture's solved look, shown once the level is won."},

        // ---- drag ----
        {"DraggableObjectNoReback",
         "Free drag: the object is pulled toward the finger by its "
         "TargetJoint2D and keeps its momentum when let go."},
        {"DraggableObjectNoReback.maxForce", "Pull of the joint while dragging, newtons."},
        {"DraggableObjectNoReback.dampingRatio", "Damping of the pull (1: no overshoot)."},
        {"DraggableObjectNoReback.frequency", "Stiffness of the pull, oscillations per second."},
        {"DraggableObjectNoReback.isDragging", "Set while the finger holds it; leave false."},
        {"DraggableObjectNoReback.isAnchoring",
         "Pull the grabbed point onto the finger instead of the joint's anchor."},
        {"DraggableObject",
         "Drag that springs back: while held the joint pulls toward the "
         "finger; let go, the object returns to where it started."},
        {"DraggableObject.maxForce", "Pull of the joint while dragging, newtons."},
        {"DraggableObject.dampingRatio", "Damping of the pull while dragging."},
        {"DraggableObject.frequency", "Stiffness of the pull while dragging, per second."},
        {"DraggableObject.GuideLine", "Line renderer on an inactive child, shown while dragging."},
        {"DraggableObject.TargetJoint", "The TargetJoint2D that holds and pulls the object."},
        {"DraggableObject.isDragging", "Set while the finger holds it; leave false."},
        {"RotateByDrag",
         "Turns its object by horizontal swipes on a touch pad below it (UI drag "
         "events)."},
        {"RotateByDrag.axis", "Axis to turn about (Z for a wheel in the screen's plane)."},
        {"RotateByDrag.rotationSpeed", "Degrees per pixel of horizontal pointer movement."},
        {"RotateByDrag.rotationDamping", "How fast the spin runs down after the release."},
        {"LineDrawer",
         "The one shared guide line of the gameplay scene (its LineRenderer), drawn by free "
         "drags from the grab point to the finger."},

        // ---- goal detectors ----
        {"DraggableConditionDetector",
         "A goal zone on a trigger collider: counts arrivals of "
         "colliders tagged Draggable (or Counting calls) and wins "
         "the level when the count reaches 0."},
        {"DraggableConditionDetector.Count", "Arrivals still needed; 0 never wins by arrivals."},
        {"DraggableConditionDetector.ContinueCount",
         "When not 0: the remaining count at which the continue button shows."},
        {"DraggableConditionDetector.Delay",
         "Unscaled seconds from the last Counting call to the win."},
        {"DraggableConditionDetector.TriggerSameCondition",
         "An object already counted counts again each time it re-enters."},
        {"DraggableConditionDetector.OnTrigger", "Raised for each counted arrival."},
        {"DraggableConditionDetector.OnDone", "Raised when the win starts."},
        {"DraggableConditionDetector.OnTranslateDone",
         "Raised at full white, before the level closes."},
        {"ParticleConditionDetector",
         "On a ParticleSystem whose trigger module lists the goal "
         "colliders: the first particles inside win the level."},
        {"ParticleConditionDetector.OnWon", "Raised at full white when the level is won."},

        // ---- sticking ----
        {"Stick",
         "On a moving body: sticks to a Stickable it touches; a trigger tagged Detector "
         "lets go."},
        {"Stick.ConnectedId", "Id of the Stickable it sticks to; -1 sticks to any."},
        {"Stickable",
         "The object a Stick sticks to, with a joint authored disabled that takes "
         "hold at the touch."},
        {"Stickable.Id", "Matched against a Stick's ConnectedId."},
        {"Stickable.OnStick", "Raised at each stick."},
        {"Stickable.joint2D",
         "The joint that holds the Stick (default: the object's first "
         "joint that is not its TargetJoint2D)."},
        {"FixedStick",
         "Raises OnBreak once per joint of its object that breaks, with a "
         "vibration."},
        {"FixedStick.OnBreak", "Raised when a joint of the object breaks."},

        // ---- water ----
        {"WaterEmitter",
         "Pours drops of water from its object (the spout); the nozzle points "
         "along the local axes."},
        {"WaterEmitter.dropCount", "Drops of one emission, and the size of the pool."},
        {"WaterEmitter.emissionRate",
         "Drops per second while pouring (0: the whole emission at once, a full tank)."},
        {"WaterEmitter.emissionDuration",
         "Seconds over which one emission comes out; 0 uses emissionRate."},
        {"WaterEmitter.looping", "Keeps pouring, reusing drained or expired drops."},
        {"WaterEmitter.nozzleWidth", "Width of the nozzle across the local x axis, metres."},
        {"WaterEmitter.initialVelocity", "Launch velocity of a drop, local, metres per second."},
        {"WaterEmitter.spread", "Full opening angle of the launch direction, degrees."},
        {"WaterEmitter.dropLifetime",
         "Seconds a drop lives before it returns to the pool; 0: until drained."},
        {"WaterEmitter.dropRadius", "Collider radius of a drop, metres."},
        {"WaterEmitter.density", "Density of a drop, kg per square metre."},
        {"WaterEmitter.friction", "Friction of a drop."},
        {"WaterEmitter.bounciness", "Bounciness of a drop."},
        {"WaterEmitter.linearDrag", "Drag on a drop, per second."},
        {"WaterEmitter.gravityScale", "Gravity on a drop, times the world's."},
        {"WaterEmitter.dropLayer",
         "Object layer of the drops; 2 (Ignore Raycast) keeps the finger off them."},
        {"WaterEmitter.color", "Colour of the body of the water."},
        {"WaterEmitter.surfaceColor", "Colour of the rim along its top and sides."},
        {"WaterEmitter.drawScale", "Drawn radius of a drop over its collider radius."},
        {"WaterEmitter.sortingLayerName", "Sorting layer the water is drawn in."},
        {"WaterEmitter.sortingOrder", "Order within the sorting layer."},
        {"WaterSpawner",
         "Starts its object's WaterEmitter: when play starts, or from an event "
         "(Play, Move)."},
        {"WaterSpawner.PlayOnAwake", "Pour as soon as the playing field shows."},
        {"WaterDrain", "On a trigger collider: drops entering it go back to the pool."},
        {"WaterPool",
         "Made by a WaterEmitter: holds its drops and draws them as one body of water; content "
         "does not add it."},
        {"WaterDrop",
         "Made by a WaterEmitter on each drop, so drains recognise water; content does not "
         "add it."},

        // ---- screen fitting ----
        {"Environment",
         "Walls the visible area in with four invisible colliders (put it on an "
         "object at the origin)."},
        {"CanvasAutoScale",
         "Binds a canvas to the main camera; very tall screens scale the "
         "interface by width."},
        {"CanvasAutoScale.scaler", "The canvas scaler to adjust (same object)."},
        {"CanvasAutoScale.canvas", "The canvas to bind (same object)."},
        {"BackgroundFiller",
         "Stretches its sprite over the visible area and publishes the ratio "
         "that shrinks levels on screens narrower than 9:16."},
        {"CameraAuto", "Letterboxes the gameplay camera on screens taller than 1:2."},
        {"CameraAuto.cameraGameplay", "The camera to fit (default: the one on this object)."},
        {"CameraAuto.defaultOrthoSize", "Half-height of the designed view, world units."},
        {"CameraAuto.referHeight", "Design height in pixels."},
        {"CameraAuto.referWidth", "Design width in pixels."},
        {"CameraAuto.ratio", "Design aspect; recomputed when created."},
        {"CameraAuto.ratio1", "Screen aspect; recomputed when created."},

        // ---- sound ----
        {"PlaySound",
         "Hands an effect clip to the SoundManager when enabled or when called; a looping one "
         "stops when its object is switched off."},
        {"PlaySound.Sound", "The effect clip."},
        {"PlaySound.PlayOnAwake", "Play whenever the component is enabled."},
        {"PlaySound.PlayType",
         "REWIND restarts it, DONT_REWIND starts it only if not playing, OVERRIDE overlaps a "
         "copy, LOOP loops until stopped, NONE plays nothing."},
        {"AudioSource", "Plays one clip through the mixer."},
        {"AudioSource.clip", "The clip."},
        {"AudioSource.volume", "Volume, 0 to 1."},
        {"AudioSource.pitch", "Playback speed, 1 is normal."},
        {"AudioSource.loop", "Start again at the end."},
        {"AudioSource.playOnAwake", "Play when the object becomes active."},
        {"AudioSource.mute", "Silent while playing."},
        {"AudioSource.outputAudioMixerGroup", "Mixer group it plays through."},

        // ---- physics ----
        {"Rigidbody2D", "A body simulated by the 2D physics."},
        {"Rigidbody2D.bodyType",
         "Dynamic (moves under forces), Kinematic (moved by code) or "
         "Static (never moves)."},
        {"Rigidbody2D.mass", "Mass, kg (when useAutoMass is off)."},
        {"Rigidbody2D.useAutoMass", "Mass from the colliders' areas and densities."},
        {"Rigidbody2D.gravityScale", "Gravity on the body, times the world's."},
        {"Rigidbody2D.drag", "Linear damping, per second."},
        {"Rigidbody2D.angularDrag", "Angular damping, per second."},
        {"Rigidbody2D.freezeRotation", "The body never turns."},
        {"Rigidbody2D.simulated", "Takes part in the simulation at all."},
        {"Rigidbody2D.continuous", "Continuous collision detection (fast objects do not tunnel)."},
        {"Collider2D.isTrigger", "Reports entries instead of colliding."},
        {"Collider2D.offset", "Centre relative to the object, local units."},
        {"Collider2D.density", "Density for the body's automatic mass."},
        {"Collider2D.friction", "Friction, 0 (ice) upward."},
        {"Collider2D.bounciness", "Restitution, 0 (no bounce) to 1."},
        {"BoxCollider2D", "A box collider."},
        {"BoxCollider2D.size", "Width and height, local units."},
        {"BoxCollider2D.edgeRadius", "Rounding of the corners, local units."},
        {"CircleCollider2D", "A circle collider."},
        {"CircleCollider2D.radius", "Radius, local units."},
        {"PolygonCollider2D", "A polygon collider (concave outlines are split)."},
        {"PolygonCollider2D.points", "Outline points, local units."},
        {"CapsuleCollider2D", "A capsule collider."},
        {"CapsuleCollider2D.size", "Width and height of the capsule, local units."},
        {"CapsuleCollider2D.direction", "Vertical or Horizontal: which way the capsule runs."},
        {"EdgeCollider2D", "An open chain of edges."},
        {"EdgeCollider2D.points", "The chain's points, local units."},
        {"EdgeCollider2D.edgeRadius", "Thickness around the edges, local units."},
        {"Joint2D.connectedBody", "The other body; none joins to the world."},
        {"Joint2D.anchor", "Anchor on this body, local units."},
        {"Joint2D.connectedAnchor", "Anchor on the other body (or in the world), its units."},
        {"Joint2D.autoConfigureConnectedAnchor",
         "Put the connected anchor where this anchor is when the joint is made."},
        {"Joint2D.breakForce", "Force that breaks the joint, newtons (infinite: never)."},
        {"Joint2D.breakTorque", "Torque that breaks the joint, newton metres."},
        {"Joint2D.enableCollision", "The two joined bodies collide with each other."},
        {"TargetJoint2D", "Pulls a point of the body toward a target point (the drag's spring)."},
        {"TargetJoint2D.target",
         "The target point, world units (leave it out: see "
         "autoConfigureTarget)."},
        {"TargetJoint2D.autoConfigureTarget", "Put the target on the anchor when made."},
        {"TargetJoint2D.maxForce", "Most force the pull uses, newtons."},
        {"TargetJoint2D.dampingRatio", "Damping of the spring."},
        {"TargetJoint2D.frequency", "Stiffness of the spring, per second."},
        {"SpringJoint2D", "A spring between two anchors."},
        {"SpringJoint2D.distance", "Rest length, world units."},
        {"SpringJoint2D.autoConfigureDistance", "Rest length from the anchors when made."},
        {"SpringJoint2D.frequency", "Stiffness of the spring, per second."},
        {"SpringJoint2D.dampingRatio", "Damping of the spring."},
        {"DistanceJoint2D",
         "Keeps two anchors at a distance (a rod or, with maxDistanceOnly, a "
         "rope)."},
        {"DistanceJoint2D.distance", "The distance, world units."},
        {"DistanceJoint2D.autoConfigureDistance", "Distance from the anchors when made."},
        {"DistanceJoint2D.maxDistanceOnly", "Only the longest distance holds: a rope."},
        {"FixedJoint2D", "Welds two bodies together, softly when frequency is above 0."},
        {"FixedJoint2D.dampingRatio", "Damping of a soft weld."},
        {"FixedJoint2D.frequency", "Stiffness of the weld, per second; 0 is rigid."},
        {"HingeJoint2D", "A pin the body turns about."},
        {"HingeJoint2D.useMotor", "Drive the hinge with the motor."},
        {"HingeJoint2D.motor", "Motor speed (degrees per second) and most torque."},
        {"HingeJoint2D.useLimits", "Keep the angle within the limits."},
        {"HingeJoint2D.limits", "Lowest and highest angle, degrees."},
        {"SliderJoint2D", "Lets the body move along one line only."},
        {"SliderJoint2D.angle", "Direction of the line, degrees."},
        {"SliderJoint2D.useLimits", "Keep the travel within the limits."},
        {"SliderJoint2D.limits", "Lowest and highest travel, world units."},
        {"SliderJoint2D.useMotor", "Drive the slide with the motor."},
        {"SliderJoint2D.motor", "Motor speed and most force."},

        // ---- drawing ----
        {"Renderer.sortingLayerName", "Sorting layer it is drawn in."},
        {"Renderer.sortingOrder", "Order within the layer; higher is drawn on top."},
        {"Renderer.sharedMaterials", "Materials it is drawn with."},
        {"SpriteRenderer", "Draws a sprite: a shape or an image."},
        {"SpriteRenderer.sprite", "\"shape:Circle\", a shape object or an image path."},
        {"SpriteRenderer.color", "Tint."},
        {"SpriteRenderer.size", "Drawn size, local units (Sliced and Tiled draw modes)."},
        {"SpriteRenderer.drawMode", "Simple, or Sliced to keep rounded corners at any size."},
        {"SpriteRenderer.flipX", "Mirror left to right."},
        {"SpriteRenderer.flipY", "Mirror top to bottom."},
        {"SpriteRenderer.maskInteraction", "How sprite masks clip it."},
        {"LineRenderer", "Draws a line through points."},
        {"LineRenderer.positions", "The points."},
        {"LineRenderer.startWidth", "Width at the first point."},
        {"LineRenderer.endWidth", "Width at the last point."},
        {"LineRenderer.widthMultiplier", "Scales both widths."},
        {"LineRenderer.startColor", "Colour at the first point."},
        {"LineRenderer.endColor", "Colour at the last point."},
        {"LineRenderer.useWorldSpace", "Points are world positions (else local)."},
        {"LineRenderer.loop", "Join the last point to the first."},
        {"ParticleSystem",
         "CPU particles with the main, emission, shape, colour, size and "
         "trigger modules."},
        {"ParticleSystem.main", "Duration, looping, start lifetime, speed, size, colour, gravity."},
        {"ParticleSystem.emission", "Rate over time and bursts."},
        {"ParticleSystem.shape", "Where particles start and which way they go."},
        {"ParticleSystem.colorOverLifetime", "Colour over a particle's life."},
        {"ParticleSystem.sizeOverLifetime", "Size over a particle's life."},
        {"ParticleSystem.trigger", "Colliders whose entries are reported (goal detection)."},
        {"ParticleSystem.renderMode", "How a particle is drawn."},
        {"ParticleSystem.OnParticleTrigger",
         "Raised in frames where particles enter a listed "
         "collider."},
        {"SkeletonAnimation", "Plays a skeletal animation."},
        {"SkeletonAnimation.skeletonData", "The skeleton document."},
        {"SkeletonAnimation.animationName", "Animation playing from the start."},
        {"SkeletonAnimation.loop", "Play it again at its end."},
        {"SkeletonAnimation.timeScale", "Playback speed, 1 is normal."},
        {"SkeletonAnimation.color", "Tint."},

        // ---- level behaviours ----
        {"Level24Catch", "On its object's collider: 3 s of unbroken contact raise OnDone."},
        {"Level24Catch.OnDone", "Raised once the contact has lasted 3 s."},
        {"Level25Rope", "Draws its LineRenderer from anchorPoint to its object every frame."},
        {"Level25Rope.anchorPoint", "Where the rope is tied."},
        {"Level26Arrow",
         "An arrow on a SpringJoint2D, shot up when let go drawn back past the "
         "green line."},
        {"Level26Arrow.greenLine", "The line the arrow must be drawn back past."},
        {"Level26Arrow.detect", "The arrow's point compared with the green line."},
        {"Level26Arrow.neo", "The nock: rides on the arrow and stays behind once back at rest."},
        {"Level26Arrow.OnDone", "Raised by a shot."},
        {"Level26Bow", "A bow string: point 1 of its LineRenderer follows bowTransform."},
        {"Level26Bow.bowTransform", "What the middle of the string follows."},
        {"CowEatGrass",
         "A trigger: the first collider tagged Detector raises OnTrigger 0.5 s "
         "later and shrinks Grass away."},
        {"CowEatGrass.Grass", "The grass that shrinks away over 2 s."},
        {"CowEatGrass.OnTrigger", "Raised 0.5 s after the first arrival."},
        {"CowEatGrass.isActive", "Set once it has fired; leave false."},
        {"Level27Push",
         "Active(): after 1 s moves its object onto rectTransform's position over "
         "0.5 s, then OnDone."},
        {"Level27Push.rectTransform", "Where the object moves to (its local position)."},
        {"Level27Push.OnDone", "Raised when the move ends."},
        {"GiraffeEatGrass", "A trigger: 2 s with something inside win the level."},
        {"GiraffeEatGrass.playSound", "The eating sound."},
        {"GiraffeEatGrass.effect", "The crumbs effect, playing while something touches."},
        {"GiraffeEatGrass.isWin", "Set once the level is won; leave false."},
        {"DisableInLevel", "Hides its object when DisableLevel is the level being played."},
        {"DisableInLevel.DisableLevel", "The level number it hides in."},
        {"Level29Detect",
         "A trigger: a collider tagged Detector shrinks away, then the water "
         "pours in two stages, then OnDone."},
        {"Level29Detect.WaterSound", "The water sound."},
        {"Level29Detect.OnDone", "Raised when the second stream has started."},
        {"Level29Detect.transform2", "The plug shown while the first stream runs."},
        {"Level29Detect.waterSpawner", "The first stream."},
        {"Level29Detect.waterSpawner2", "The second stream."},
        {"Spawn", "Active(): builds Prefab as its child at its place."},
        {"Spawn.Prefab", "The template to build."},
        {"Spawn.IsScale", "Grow the built object in from 0.2 of its size."},
        {"Pants",
         "A zip on a SkeletonAnimation: held to the end of its animation it closes and "
         "wins the level."},
        {"Pants.ZipSound", "The zip's sound."},
        {"Pants.OnDone", "Raised by each accepted press."},
        {"Pants.canHold", "A press is accepted now."},
        {"TextAnim", "A Text cycling through strings."},
        {"TextAnim._contents", "The strings, in order."},
        {"TextAnim._timeInterval", "Seconds each string stays."},
        {"TextAnim._id", "Index of the string shown first."},
        {"DelayDisplay", "Pops its object in 2 s after each enable."},
        {"FirstStep", "A tutorial marker, removed by a press near it."},
        {"MoveTransform", "A marker with no behaviour."},
        {"TestOnMouse", "A marker with no behaviour."},
    };
    // The map is built on the first call and lives until the program ends, so the reference stays
    // good for any caller that keeps it. It is sorted by key, so the order of the lines above and
    // their section headings serve only the reader of the source: on the page, types follow
    // ReferenceGroups() and fields follow AllFields(). A key written twice above would compile and
    // keep just one of its lines, without a message. Long meanings are adjacent literals that the
    // compiler glues together, so each piece must carry its own space at the break.
    return lines;
}

// DescriptionOf calls this again for every type line and every field on the page, which is why the
// joined map is kept instead of being built per call. Meanings go into Markdown table cells:
// Cell() escapes a pipe in a field's meaning, but a line break would pass through and end the
// table row, so a meaning has to stay on one line. Lookups run from the registry to the map, so a
// renamed field is reported under its new name, while a line left under the old key is just never
// asked for.
const std::map<std::string, std::string>& ReferenceDescriptions() {
    // A lambda called on the spot lets the map be filled in several steps and still be const
    // afterwards. Being the initialiser of a local static, it runs once, on the first call, and
    // the language makes other threads wait until it has finished. The table functions called
    // inside must not call ReferenceDescriptions() themselves, since entering a static's
    // initialiser again while it is still running is undefined behaviour.
    static const std::map<std::string, std::string> lines = [] {
        // This is a real copy, so the inserts below add to the joined map and leave the table
        // behind LevelDescriptions() as it was. Starting from this table also gives it the first
        // say: its lines are already in place when the others arrive.
        std::map<std::string, std::string> all = LevelDescriptions();
        // The list holds pointers because an initialiser list cannot hold references, and listing
        // the maps by value would copy each of them whole. Range insert on a std::map skips keys
        // that are already present, so on a clash the earlier table wins silently, in the order
        // level, widget, app. If the widget table also had "AudioSource.volume", the page would
        // still say "Volume, 0 to 1." A further table has to be added to this list as well as
        // declared in reference.h; otherwise its lines are never found and the types and fields it
        // covers are reported as having no description.
        for (const auto* table : {&WidgetDescriptions(), &AppDescriptions()})
            all.insert(table->begin(), table->end());
        // Returning the local by name lets it be built in place or moved into the static, so the
        // joined entries are not copied a second time.
        return all;
    }();
    // After the first call this costs only the check that the static is ready. DescriptionOf binds
    // the result by reference and copies out just the one line it found; a caller that stored it
    // in a plain auto variable would copy the whole joined map.
    return lines;
}

}  // namespace tug
