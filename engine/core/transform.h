#pragma once
// Transform: position, rotation and scale, local and world, and the parent/child tree.
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace tug {

class Transform : public Component {
  public:
    Transform();

    // ---- local ----
    /// Position relative to the parent; for a RectTransform it follows its layout fields.
    Vector3 localPosition() const {
        if (isRect_) SyncRect();
        return localPosition_;
    }
    void setLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion q);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vector3 degrees) { setLocalRotation(Quaternion::Euler(degrees)); }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 s);

    // ---- world ----
    Vector3 position() const;
    void setPosition(Vector3 p);
    Quaternion rotation() const;
    void setRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::Euler(degrees)); }
    /// World scale, ignoring rotation skew.
    Vector3 lossyScale() const;
    Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
    Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    void Translate(Vector3 delta) { setPosition(position() + delta); }
    /// Rotates about the z axis by `degrees` in local space.
    void RotateZ(float degrees);

    // ---- hierarchy ----
    Transform* parent() const { return parent_; }
    /// Re-parents; keeps the world pose when `worldPositionStays`. nullptr makes it a root of its
    /// scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    /// Child by name, or a path "a/b/c" below this transform; inactive children count.
    Transform* Find(std::string_view path) const;
    Transform* root() const;
    bool IsChildOf(const Transform* ancestor) const;
    /// Changes on every change of this transform or an ancestor (for caches such as physics
    /// sync); compare for equality only.
    unsigned version() const;

  protected:
    /// RectTransform: recomputes the local position from the layout fields.
    void SyncRect() const;
    bool isRect_ = false;

  private:
    friend class GameObject;
    friend class World;
    friend class Scene;
    friend class RectTransform;
    friend struct detail::ObjectAccess;
    void MarkDirty();
    /// Parent pointer and child lists only (no pose change, no activation).
    void LinkParent(Transform* parent, int index = -1);
    void UnlinkParent();

    mutable Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable unsigned localVersion_ = 0;
};

/// Layout rectangle of a UI element, relative to its parent's rectangle.
//
/// The local position follows the fields: the anchors pick a reference point in the parent's
/// rectangle (interpolated by the pivot when the anchors differ) and anchoredPosition offsets the
/// pivot from it. Size = (anchorMax - anchorMin) * parent size + sizeDelta.
class RectTransform : public Transform {
  public:
    RectTransform();
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100.0f, 100.0f};

    /// The rectangle in local space (origin at the pivot), from the parent's rectangle.
    Rect rect() const;
    /// Size of the parent's rectangle; (0, 0) when the parent is not a RectTransform.
    Vector2 parentSize() const;
    /// Width and height of this rectangle.
    Vector2 size() const;
    /// Sets the size along one axis (0 horizontal, 1 vertical) keeping anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    /// Corners in world space: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vector3 out[4]) const;
    /// For canvases: a root rectangle whose size is set by its canvas scaler; its local position
    /// is set directly, not by the anchors.
    bool isRootRect = false;
    Vector2 rootSize{0.0f, 0.0f};

  private:
    friend class Transform;
    Vector3 LayoutPosition() const;
};

}  // namespace tug
