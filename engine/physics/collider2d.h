#pragma once
// 2D colliders: the shapes of a Rigidbody2D on the same object or a parent, or, without one,
// of a static body of their own. Sizes are in the object's local units and follow the
// Transform's lossy scale. A trigger collider (isTrigger) senses overlaps without pushing.
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_scene.h"

namespace tug {

class Physics2DSystem;
class Rigidbody2D;

/// Maps collider-local points (offset included) into the frame of the body that carries them.
struct ShapeFrame2D {
    Vector2 origin{};
    Vector2 axisX{1, 0};
    Vector2 axisY{0, 1};
    Vector2 Map(Vector2 p) const { return origin + axisX * p.x + axisY * p.y; }
    /// How much a radius grows: the larger axis length.
    float radiusScale() const;
    bool Near(const ShapeFrame2D& o) const;
};

class Collider2D : public Component {
  public:
    ~Collider2D() override;
    static void Reflect(TypeBuilder<Collider2D>& t);

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool value);
    /// Local units, from the object's origin.
    Vector2 offset() const { return offset_; }
    void setOffset(Vector2 value);
    /// Kilograms per square metre; counts only for bodies with useAutoMass.
    float density() const { return density_; }
    void setDensity(float value);
    float friction() const { return friction_; }
    void setFriction(float value);
    /// Restitution, 0 (no bounce) to 1.
    float bounciness() const { return bounciness_; }
    void setBounciness(float value);

    /// The Rigidbody2D whose body carries this collider, or null when it is static.
    Rigidbody2D* attachedRigidbody() const;
    /// True when a world point is inside this collider's shapes.
    bool OverlapPoint(Vector2 point) const;
    /// True when this collider currently touches `other` (solid contact or trigger overlap).
    bool IsTouching(const Collider2D* other) const;
    /// Fixtures made for this collider (none while it has no physics). Transient.
    const std::vector<FixtureHandle2D>& fixtures() const { return fixtures_; }

  protected:
    Collider2D() = default;
    void OnEnable() override;
    void OnDisable() override;
    /// Remakes the shapes after a setting changed (no-op without physics).
    void Rebuild();
    /// Produces this collider's shapes in `frame`; each one goes to `add`.
    virtual void BuildShapes(const ShapeFrame2D& frame,
                             const std::function<void(const b2Shape&)>& add) const = 0;
    /// Box2D's polygon from up to 8 points, checking that they make a real convex shape.
    static bool MakePolygon(const Vector2* points, int count, float radius, b2PolygonShape& out);
    /// Logs a misuse once per text (e.g. a shape too small to simulate).
    void Warn(const std::string& text) const;

  private:
    friend class Rigidbody2D;
    friend class Physics2DSystem;

    PhysicsScene2D* scenePtr() const;
    /// Makes fixtures on the nearest Rigidbody2D's body, or on a static body of its own.
    void Attach();
    void Detach();
    void CreateFixtures(BodyHandle2D body, const ShapeFrame2D& frame);
    ShapeFrame2D FrameFor(const Transform* bodyTransform) const;
    /// Before the step: follows Transform changes for static colliders and child colliders.
    void SyncFromTransform();
    b2FixtureDef FixtureDef() const;

    bool isTrigger_ = false;
    Vector2 offset_{};
    float density_ = 1.0f;
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;

    Physics2DSystem* system_ = nullptr;
    Rigidbody2D* rigidbody_ = nullptr;  // attached to; cleared by the body when it goes
    BodyHandle2D staticBody_;           // own body when there is no Rigidbody2D
    std::vector<FixtureHandle2D> fixtures_;
    ShapeFrame2D frame_;
    unsigned syncedVersion_ = 0;
    int systemIndex_ = -1;
};

class BoxCollider2D final : public Collider2D {
  public:
    static void Reflect(TypeBuilder<BoxCollider2D>& t);
    Vector2 size() const { return size_; }
    void setSize(Vector2 value);
    /// Rounds the corners (and grows the box) by this radius, local units.
    float edgeRadius() const { return edgeRadius_; }
    void setEdgeRadius(float value);

  protected:
    void BuildShapes(const ShapeFrame2D& frame,
                     const std::function<void(const b2Shape&)>& add) const override;

  private:
    Vector2 size_{1.0f, 1.0f};
    float edgeRadius_ = 0.0f;
};

class CircleCollider2D final : public Collider2D {
  public:
    static void Reflect(TypeBuilder<CircleCollider2D>& t);
    float radius() const { return radius_; }
    void setRadius(float value);

  protected:
    void BuildShapes(const ShapeFrame2D& frame,
                     const std::function<void(const b2Shape&)>& add) const override;

  private:
    float radius_ = 0.5f;
};

/// A closed outline of any shape (convex or not, either winding); split into convex pieces.
class PolygonCollider2D final : public Collider2D {
  public:
    static void Reflect(TypeBuilder<PolygonCollider2D>& t);
    const std::vector<Vector2>& points() const { return points_; }
    void setPoints(std::vector<Vector2> value);

  protected:
    void BuildShapes(const ShapeFrame2D& frame,
                     const std::function<void(const b2Shape&)>& add) const override;

  private:
    std::vector<Vector2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

/// A box with round ends along `direction`; the smaller side is the ends' diameter.
class CapsuleCollider2D final : public Collider2D {
  public:
    static void Reflect(TypeBuilder<CapsuleCollider2D>& t);
    Vector2 size() const { return size_; }
    void setSize(Vector2 value);
    CapsuleDirection2D direction() const { return direction_; }
    void setDirection(CapsuleDirection2D value);

  protected:
    void BuildShapes(const ShapeFrame2D& frame,
                     const std::function<void(const b2Shape&)>& add) const override;

  private:
    Vector2 size_{0.5f, 1.0f};
    CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

/// An open line through `points`, solid from both sides.
class EdgeCollider2D final : public Collider2D {
  public:
    static void Reflect(TypeBuilder<EdgeCollider2D>& t);
    const std::vector<Vector2>& points() const { return points_; }
    void setPoints(std::vector<Vector2> value);
    float edgeRadius() const { return edgeRadius_; }
    void setEdgeRadius(float value);

  protected:
    void BuildShapes(const ShapeFrame2D& frame,
                     const std::function<void(const b2Shape&)>& add) const override;

  private:
    std::vector<Vector2> points_{{-0.5f, 0.0f}, {0.5f, 0.0f}};
    float edgeRadius_ = 0.0f;
};

}  // namespace tug
