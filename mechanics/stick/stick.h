#pragma once
// Stick: on a moving object. On its first touch of an object that carries a matching
// Stickable, that object's joint takes hold of this object's body; when this object then enters
// a trigger zone tagged "Detector", it lets go and may stick again on a later touch. One partner
// at a time: while holding, further touches change nothing.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace tug {

class Rigidbody2D;
class Stickable;

class Stick : public Component {
  public:
    static void Reflect(TypeBuilder<Stick>& t);

    /// Any Stickable matches.
    static constexpr int kAnyId = -1;
    /// The Stickable::Id this object may stick to, or kAnyId.
    int ConnectedId = kAnyId;
    /// This object's body, taken when the component is created.
    Ref<Rigidbody2D> rigidbody2d;
    /// The object this one is stuck to, or none.
    Ref<class Stickable> Stickable;

    /// The tag of the zones where a stuck object lets go.
    static constexpr const char* kReleaseTag = "Detector";

  protected:
    void Awake() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
    void OnTriggerEnter2D(Collider2D* other) override;
};

}  // namespace tug
