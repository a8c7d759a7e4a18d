#pragma once
// WaterSpawner: sits on a WaterEmitter's object and decides when its stream starts, restarts,
// shows, hides and is cleaned up; level events can also move the spout.
//
//   enabled    every drop of the pool shown again, in place
//   disabled   every drop hidden at once (the drops are not below the level, so they would
//              otherwise stay on screen when a level object is switched off)
//   Play()     the old water discarded, a fresh stream poured from where the spout is now
//   destroyed  the pool set up again, so this level's drops go with it
//
// The water keeps its level's proportions: a stream is poured at the scale of the spout's object
// (a level shrunk to fit a narrow screen shrinks its water with it), with drops and nozzle that
// scale with the level, the same total mass, and launch speeds that scale with it too: the
// level's gravity is scaled as well, so the streams follow the same paths in the same time.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace tug {

class Transform;
class WaterEmitter;

class WaterSpawner : public Component {
  public:
    static void Reflect(TypeBuilder<WaterSpawner>& t);

    /// Pours before the first frame.
    bool PlayOnAwake = false;
    /// The emitter on the same object, taken when the component is created.
    Ref<WaterEmitter> Spawner;

    /// (Re)starts the stream: stops the one running, rebuilds the pool idle at the spout and
    /// pours the emitter's default number of drops.
    void Play();
    /// Puts this object at `trans`'s world position; the stream pours from there from now on.
    void Move(Transform* trans);
    /// Move, for events in data: `path` names the object from this object's parent ("Spout2",
    /// "Shelf/Spout"). An unknown path logs a warning and leaves the spout where it is.
    void MoveTo(const std::string& path);

  protected:
    /// Scales the emitter's authored sizes, speeds and density by `scale`.
    void ApplyScale(float scale);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

  private:
    // The emitter's values as authored, at scale 1.
    float authoredRadius_ = 0.0f;
    float authoredNozzle_ = 0.0f;
    float authoredDensity_ = 0.0f;
    float authoredVelocityX_ = 0.0f;
    float authoredVelocityY_ = 0.0f;
    bool authored_ = false;
};

/// Links in WaterSpawner so that content can name it.
void RegisterWaterSpawnerTypes();

}  // namespace tug
