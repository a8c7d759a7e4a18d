/*
 * Transforms store local position, rotation and scale, and work out world values on demand by
 * walking up the parent chain. Changes stamp a node from one shared counter, and version()
 * combines the stamps along the chain so that callers can notice movement. For a RectTransform the
 * local position is derived from anchors, pivot and the parent's rectangle, and is brought up to
 * date when it is read through version(). Hierarchy edits go through UnlinkParent and LinkParent,
 * which keep child lists and scene root lists in step with the parent pointers.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/internal.h"
#include "engine/core/reflect.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace tug {

TUG_COMPONENT(Transform, Component)
TUG_COMPONENT(RectTransform, Transform)

namespace {

// One counter serves all transforms, so a new stamp is higher than every earlier one, whichever
// node it lands on. That is what makes the maximum in version() meaningful.
unsigned gVersionCounter = 0;

// Row-major 3x4 affine matrix: world = M * (x, y, z, 1).
struct Affine {
    float m[3][4];
};

// Each column is a rotated axis times its scale, so scaling comes first, then rotation, then
// translation. The formula expects a unit quaternion. For 90 degrees about z, z = w = 0.7071, so
// m[1][0] is s.x and m[0][1] is -s.y: local x points along +y.
Affine Trs(Vector3 t, Quaternion q, Vector3 s) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Affine a{};
    a.m[0][0] = (1 - 2 * (yy + zz)) * s.x;
    a.m[0][1] = (2 * (xy - wz)) * s.y;
    a.m[0][2] = (2 * (xz + wy)) * s.z;
    a.m[1][0] = (2 * (xy + wz)) * s.x;
    a.m[1][1] = (1 - 2 * (xx + zz)) * s.y;
    a.m[1][2] = (2 * (yz - wx)) * s.z;
    a.m[2][0] = (2 * (xz - wy)) * s.x;
    a.m[2][1] = (2 * (yz + wx)) * s.y;
    a.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
    a.m[0][3] = t.x;
    a.m[1][3] = t.y;
    a.m[2][3] = t.z;
    return a;
}

Affine Mul(const Affine& a, const Affine& b) {
    Affine r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float v = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
            // The unstored bottom row is 0 0 0 1, so a's translation adds to the last column only.
            if (j == 3) v += a.m[i][3];
            r.m[i][j] = v;
        }
    }
    return r;
}

Vector3 Apply(const Affine& a, Vector3 p) {
    return {a.m[0][0] * p.x + a.m[0][1] * p.y + a.m[0][2] * p.z + a.m[0][3],
            a.m[1][0] * p.x + a.m[1][1] * p.y + a.m[1][2] * p.z + a.m[1][3],
            a.m[2][0] * p.x + a.m[2][1] * p.y + a.m[2][2] * p.z + a.m[2][3]};
}

// Inverse-applies `a` to `p`. A flat transform (z scale 0, common on 2D objects) still inverts
// in the x-y plane, with local z 0; one flat in x or y as well maps to the origin.
Vector3 ApplyInverse(const Affine& a, Vector3 p) {
    const float(*m)[4] = a.m;
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    const Vector3 d{p.x - m[0][3], p.y - m[1][3], p.z - m[2][3]};
    // The determinant is a volume factor, so small scales on all axes also count as flat: a
    // uniform 0.00005 gives 1.25e-13.
    if (std::fabs(det) < 1e-12f) {
        // This solves the x-y part alone. With scale (2, 2, 0) at (1, 0, 0), the world point (5,
        // 4, 0) gives d = (4, 4), det2 = 4 and the local point (2, 2, 0).
        const float det2 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
        if (std::fabs(det2) < 1e-12f) return {};
        return {(m[1][1] * d.x - m[0][1] * d.y) / det2, (m[0][0] * d.y - m[1][0] * d.x) / det2,
                0.0f};
    }
    const float inv = 1.0f / det;
    float r[3][3];
    // A full inverse by cofactors is needed because a rotated child under an unevenly scaled
    // parent is sheared, and then a transpose with divided scales would be wrong.
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    return {r[0][0] * d.x + r[0][1] * d.y + r[0][2] * d.z,
            r[1][0] * d.x + r[1][1] * d.y + r[1][2] * d.z,
            r[2][0] * d.x + r[2][1] * d.y + r[2][2] * d.z};
}

// Nothing is cached: each call multiplies the matrices of the whole chain, so its cost grows with
// depth.
Affine LocalToWorld(const Transform& t) {
    const Affine local = Trs(t.localPosition(), t.localRotation(), t.localScale());
    return t.parent() != nullptr ? Mul(LocalToWorld(*t.parent()), local) : local;
}

// Under a parent scaled to 0 no local scale can restore the world scale; 0 keeps infinities and
// NaN out of the transform.
float SafeDivide(float a, float b) {
    return std::fabs(b) < 1e-12f ? 0.0f : a / b;
}

}  // namespace

Transform::Transform() = default;

// Only this node is stamped. Descendants are not visited, since version() looks at their
// ancestors.
void Transform::MarkDirty() {
    localVersion_ = ++gVersionCounter;
}

unsigned Transform::version() const {
    unsigned v = 0;
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        // Anchors and sizes can change without MarkDirty, so each rect on the chain is compared
        // with its layout first. The order of the walk does not matter, because a layout position
        // uses the parent's size and pivot, not its position.
        if (t->isRect_) t->SyncRect();
        v = std::max(v, t->localVersion_);
    }
    return v;
}

void Transform::setLocalPosition(Vector3 p) {
    if (isRect_) {
        auto* rect = static_cast<RectTransform*>(this);
        if (!rect->isRootRect) {
            // A rect's x and y follow from its anchors, so the move has to go into
            // anchoredPosition or the next SyncRect would undo it. If the layout gives x = 100
            // with an anchored x of 20, setting x to 130 makes the anchored x 50. The z value has
            // no anchor and is kept in localPosition_.
            const Vector3 current = rect->LayoutPosition();
            rect->anchoredPosition += Vector2{p.x - current.x, p.y - current.y};
        }
    }
    localPosition_ = p;
    MarkDirty();
}

void Transform::setLocalRotation(Quaternion q) {
    localRotation_ = q;
    MarkDirty();
}

void Transform::setLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

Vector3 Transform::position() const {
    return parent_ != nullptr ? parent_->TransformPoint(localPosition()) : localPosition();
}

void Transform::setPosition(Vector3 p) {
    setLocalPosition(parent_ != nullptr ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
    return parent_ != nullptr ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quaternion q) {
    // World rotation is parent * local, so the parent's inverse has to stand on the left.
    setLocalRotation(parent_ != nullptr ? parent_->rotation().inverse() * q : q);
}

// Scales are multiplied axis by axis and rotation is ignored. A child turned by 90 degrees about z
// under scale (2, 1, 1) still reports (2, 1, 1), although its own x axis is not the stretched one.
Vector3 Transform::lossyScale() const {
    return parent_ != nullptr ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return Apply(LocalToWorld(*this), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    return ApplyInverse(LocalToWorld(*this), world);
}

void Transform::RotateZ(float degrees) {
    // Multiplying on the right turns the object about its own z axis, not the parent's.
    setLocalRotation(localRotation_ * Quaternion::EulerZ(degrees));
}

// ---- hierarchy ----

void Transform::LinkParent(Transform* parent, int index) {
    // The object must already be unlinked, as no old list is cleaned up here. A negative or too
    // large index appends.
    parent_ = parent;
    auto& list = parent->children_;
    if (index < 0 || index >= static_cast<int>(list.size())) {
        list.push_back(this);
    } else {
        list.insert(list.begin() + index, this);
    }
    // Only roots carry a scene pointer, and UnlinkParent relies on this to tell which list holds
    // the object.
    gameObject()->scene_ = nullptr;
    MarkDirty();
}

// Afterwards the object is in no child list and no root list, so the caller has to link it again
// or discard it.
void Transform::UnlinkParent() {
    GameObject* object = gameObject();
    if (parent_ != nullptr) {
        auto& list = parent_->children_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        parent_ = nullptr;
    } else if (object->scene_ != nullptr) {
        auto& roots = SceneAccess::Roots(*object->scene_);
        roots.erase(std::remove(roots.begin(), roots.end(), object), roots.end());
        object->scene_ = nullptr;
    }
    MarkDirty();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* object = gameObject();
    if (object == nullptr || object->destroying_) return;
    // A null parent is a no-op only for an object that is already a scene root; one that belongs
    // to no scene goes on and is given one below.
    if (parent == parent_ && (parent != nullptr || object->scene_ != nullptr)) return;
    World* world = World::CurrentOrNull();
    // IsChildOf also accepts the object itself, so this covers parenting to itself. A cycle would
    // make every walk up the chain endless.
    if (parent != nullptr && parent->IsChildOf(this)) {
        if (world != nullptr) {
            world->Misuse("SetParent: '" + object->name() +
                          "' cannot be put under itself or one of its children");
        }
        return;
    }
    if (parent != nullptr && parent->gameObject()->destroying_) {
        if (world != nullptr) {
            world->Misuse("SetParent: the new parent '" + parent->name() + "' is being destroyed");
        }
        return;
    }
    // World values and the scene depend on the old ancestors, so they must be read before
    // UnlinkParent.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    Scene* scene = object->scene();
    UnlinkParent();
    if (parent != nullptr) {
        LinkParent(parent);
    } else {
        if (scene == nullptr && world != nullptr) scene = world->sceneForNewObjects();
        if (scene != nullptr) {
            SceneAccess::Roots(*scene).push_back(object);
            object->scene_ = scene;
        }
    }
    // Without this step the local values stay and the object moves with its new parent. With it, a
    // world scale of 4 under a parent scale of 2 becomes a local scale of 2. The rotation and
    // position setters read the parent chain, so they have to run after the new link is made.
    if (worldPositionStays) {
        const Vector3 parentScale = parent != nullptr ? parent->lossyScale() : Vector3::one();
        localScale_ = {SafeDivide(worldScale.x, parentScale.x),
                       SafeDivide(worldScale.y, parentScale.y),
                       SafeDivide(worldScale.z, parentScale.z)};
        setRotation(worldRotation);
        setPosition(worldPosition);
    }
    MarkDirty();
    // The new ancestors or scene may differ in being active.
    object->RefreshActive();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        if (World* w = World::CurrentOrNull()) {
            w->Misuse("GetChild: index " + std::to_string(index) + " is out of range for '" +
                      name() + "' (" + std::to_string(childCount()) + " children)");
        }
        return nullptr;
    }
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (parent_ != nullptr) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    const GameObject* object = gameObject();
    if (object != nullptr && object->scene_ != nullptr) {
        const auto& roots = object->scene_->roots();
        auto it = std::find(roots.begin(), roots.end(), object);
        return static_cast<int>(it - roots.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* object = gameObject();
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // The index counts positions after the removal: in A B C D, moving A to 2 gives B C A D.
        // Clamping turns a negative index into the front and a large one into the end.
        const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + clamped, item);
    };
    if (parent_ != nullptr) {
        move(parent_->children_, this);
    } else if (object != nullptr && object->scene_ != nullptr) {
        move(SceneAccess::Roots(*object->scene_), object);
    }
}

void Transform::SetAsLastSibling() {
    // Any index beyond the list is clamped to the end, so the exact number is unimportant.
    SetSiblingIndex(1 << 30);
}

// Each part is matched against direct children only, and the first of equal names wins. From a
// child of Menu, "../Panel//OK" goes up to Menu, down to Panel, skips the empty part and ends at
// OK. A leading slash is skipped as well, so it does not mean the root, and an empty path returns
// this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current != nullptr) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        if (part == "..") {
            next = current->parent_;
        } else {
            for (Transform* child : current->children_) {
                if (child->name() == part) {
                    next = child;
                    break;
                }
            }
        }
        // A missing child, or ".." at a root, makes this null, which ends the loop and becomes the
        // result.
        current = next;
    }
    return const_cast<Transform*>(current);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == ancestor) return true;
    }
    return false;
}

// ---- RectTransform ----

RectTransform::RectTransform() {
    // Code holding a plain Transform pointer casts to RectTransform on the strength of this flag.
    isRect_ = true;
}

// Callers must check isRect_ first because of the cast. The stamp rises only when the position
// really differs, so repeated reads leave version() steady; a size change that leaves the position
// alone does not show in it.
void Transform::SyncRect() const {
    const auto* rect = static_cast<const RectTransform*>(this);
    if (rect->isRootRect) return;
    const Vector3 p = rect->LayoutPosition();
    if (!(p == localPosition_)) {
        localPosition_ = p;
        localVersion_ = ++gVersionCounter;
    }
}

Vector2 RectTransform::parentSize() const {
    if (parent() != nullptr && parent()->isRect_) {
        return static_cast<const RectTransform*>(parent())->size();
    }
    // Under a plain transform the anchors span nothing, so size() comes down to sizeDelta.
    return {0.0f, 0.0f};
}

Vector2 RectTransform::size() const {
    if (isRootRect) return rootSize;
    const Vector2 p = parentSize();
    // sizeDelta is added to the span between the anchors. Anchors 0 and 1 in a parent 800 wide
    // with a sizeDelta of -20 give a width of 780.
    return {(anchorMax.x - anchorMin.x) * p.x + sizeDelta.x,
            (anchorMax.y - anchorMin.y) * p.y + sizeDelta.y};
}

Rect RectTransform::rect() const {
    const Vector2 s = size();
    // The rectangle is given relative to the pivot, which is the local origin: 200 by 100 with
    // pivot (0.5, 0.5) starts at (-100, -50).
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vector3 RectTransform::LayoutPosition() const {
    if (isRootRect) return localPosition_;
    Rect parentRect{};
    if (parent() != nullptr && parent()->isRect_) {
        parentRect = static_cast<const RectTransform*>(parent())->rect();
    }
    // The anchors mark a span in the parent's rectangle, and the pivot picks the reference point
    // inside it. In a parent 800 wide with a centred pivot, x runs from -400, so anchors 0.25 and
    // 0.75 give -200 and 200; pivot 0 with an anchored x of 10 then lands on -190.
    const float lowX = parentRect.x + anchorMin.x * parentRect.width;
    const float lowY = parentRect.y + anchorMin.y * parentRect.height;
    const float highX = parentRect.x + anchorMax.x * parentRect.width;
    const float highY = parentRect.y + anchorMax.y * parentRect.height;
    return {lowX + (highX - lowX) * pivot.x + anchoredPosition.x,
            lowY + (highY - lowY) * pivot.y + anchoredPosition.y, localPosition_.z};
}

// This solves size() for sizeDelta: a width of 300 with anchors 0 and 1 in a parent of 800 needs
// -500. Axis 0 is x and any other value is y. The parent's size is read now, so stretched anchors
// will still follow later changes of it.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float value) {
    const Vector2 p = parentSize();
    if (axis == 0) {
        sizeDelta.x = value - (anchorMax.x - anchorMin.x) * p.x;
    } else {
        sizeDelta.y = value - (anchorMax.y - anchorMin.y) * p.y;
    }
}

// The corners go round the rectangle from low x and low y, with high y next. Parent rotation and
// scale are included, so the result need not be aligned to the axes.
void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    const Rect r = rect();
    out[0] = TransformPoint({r.x, r.y, 0.0f});
    out[1] = TransformPoint({r.x, r.yMax(), 0.0f});
    out[2] = TransformPoint({r.xMax(), r.yMax(), 0.0f});
    out[3] = TransformPoint({r.xMax(), r.y, 0.0f});
}

namespace detail {

RectTransform* MakeRectTransform(GameObject& object) {
    return ObjectAccess::MakeRect(object);
}

// Swaps a plain transform for a rect in place, keeping its children, sibling position and
// lifecycle state. Pointers to the old transform are invalid afterwards; an object that already
// has a rect gets it back unchanged.
RectTransform* ObjectAccess::MakeRect(GameObject& object) {
    Transform* old = object.transform();
    if (old->isRect_) return static_cast<RectTransform*>(old);
    auto rect = std::make_unique<RectTransform>();
    RectTransform* rt = rect.get();
    rt->gameObject_ = &object;
    rt->type_ = &TypeRegistry::Ensure<RectTransform>();
    rt->callbacks_ = 0;
    // The lifecycle flags are carried over so that the replacement counts as having got as far as
    // the transform it replaces.
    rt->awoken_ = old->awoken_;
    rt->enabledCalled_ = old->enabledCalled_;
    rt->started_ = old->started_;
    rt->localRotation_ = old->localRotation_;
    rt->localScale_ = old->localScale_;
    rt->parent_ = old->parent_;
    rt->children_ = std::move(old->children_);
    old->children_.clear();
    // The children must point to the new transform before the old one is freed. A root needs no
    // matching step, since scenes list objects and not transforms.
    for (Transform* child : rt->children_) child->parent_ = rt;
    if (rt->parent_ != nullptr) {
        auto& siblings = rt->parent_->children_;
        std::replace(siblings.begin(), siblings.end(), old, static_cast<Transform*>(rt));
    }
    // The position is saved while the old transform still exists and applied last. By then parent_
    // is set, so setLocalPosition can measure against the parent's rectangle and turn it into an
    // anchored position.
    const Vector3 localPosition = old->localPosition_;
    old->parent_ = nullptr;
    old->MarkDestroyed();
    object.transform_ = rt;
    object.components_[0] = std::move(rect);  // frees the old transform
    rt->setLocalPosition(localPosition);
    return rt;
}

}  // namespace detail

}  // namespace tug
