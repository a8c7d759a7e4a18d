#pragma once
// UI layout: elements report their sizes, groups and fitters set rectangles.
//
// Every frame, before drawing, the UISystem lays out each canvas along x, then along y. For each
// axis it first asks every element for its minimum, preferred and flexible size, children before
// parents (so a group's preferred size is the sum of its children's), then lets the controllers
// set rectangles, parents before children: a ContentSizeFitter sets its own size, a layout group
// places and sizes its children. Text is wrapped to its width on the x pass before its height is
// asked on the y pass.
//
// A size that is not given reads as 0 (flexible too). Of several elements on one object the one
// with the highest layoutPriority that gives a value (>= 0) wins (LayoutElement has 1, the
// built-in widgets 0); on equal priority the largest value wins.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"
#include "engine/render/render_system.h"  // TextAnchor

namespace tug {

class RectTransform;

/// Something with sizes for layout (LayoutElement, Image, Text, layout groups). A negative value
/// gives no size on that axis.
class ILayoutElement {
  public:
    virtual ~ILayoutElement() = default;
    /// Called for x (axis 0) then y (axis 1), children first, before the values are read.
    virtual void CalculateLayoutInput(int /*axis*/) {}
    virtual float LayoutMin(int /*axis*/) const { return -1.0f; }
    virtual float LayoutPreferred(int /*axis*/) const { return -1.0f; }
    virtual float LayoutFlexible(int /*axis*/) const { return -1.0f; }
    virtual int layoutPriority() const { return 0; }
};

/// Something that sets rectangles during layout (groups set children, fitters themselves).
class ILayoutController {
  public:
    virtual ~ILayoutController() = default;
    /// Called for x (axis 0) then y (axis 1), parents first.
    virtual void SetLayout(int axis) = 0;
    /// True for controllers that size their own object (fitters), run before groups.
    virtual bool controlsSelf() const { return false; }
};

/// Overrides the sizes of its object for the parent's layout group; -1 leaves a size alone.
class LayoutElement : public Component, public ILayoutElement {
  public:
    /// The parent's group skips this object.
    bool ignoreLayout = false;
    float minWidth = -1.0f;
    float minHeight = -1.0f;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    float flexibleWidth = -1.0f;
    float flexibleHeight = -1.0f;
    int priority = 1;

    float LayoutMin(int axis) const override { return axis == 0 ? minWidth : minHeight; }
    float LayoutPreferred(int axis) const override {
        return axis == 0 ? preferredWidth : preferredHeight;
    }
    float LayoutFlexible(int axis) const override {
        return axis == 0 ? flexibleWidth : flexibleHeight;
    }
    int layoutPriority() const override { return priority; }

    static void Reflect(TypeBuilder<LayoutElement>& t);
};

/// Padding inside a group, in canvas units.
struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

template <>
struct FieldCodec<RectOffset> {
    static void Read(const nlohmann::json& j, RectOffset& out, LoadContext& ctx);
};

/// Base of the layout groups: padding, child alignment, the children it lays out and the
/// totals it reports as its own sizes.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
  public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    float LayoutMin(int axis) const override { return totalMin_[axis]; }
    float LayoutPreferred(int axis) const override { return totalPreferred_[axis]; }
    float LayoutFlexible(int axis) const override { return totalFlexible_[axis]; }

    RectTransform* rectTransform() const;

    static void Reflect(TypeBuilder<LayoutGroup>& t);

  protected:
    /// Active RectTransform children not marked ignoreLayout, in sibling order (refreshed at the
    /// start of each x pass).
    const std::vector<RectTransform*>& rectChildren() const { return children_; }
    void CollectChildren();
    void SetTotals(int axis, float min, float preferred, float flexible);
    /// Where content of `requiredSpaceWithoutPadding` starts along `axis` for the alignment.
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float AlignmentOnAxis(int axis) const;
    /// Anchors the child to the upper-left and places it at `pos` from there (x right, y down)
    /// with `size` along `axis`; a negative size keeps the child's own.
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size = -1.0f);

  private:
    std::vector<RectTransform*> children_;
    float totalMin_[2] = {0.0f, 0.0f};
    float totalPreferred_[2] = {0.0f, 0.0f};
    float totalFlexible_[2] = {0.0f, 0.0f};
};

/// Shared by the vertical and horizontal groups.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0.0f;
    /// Give children extra space (as flexible 1) when there is room.
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    /// Set the children's sizes (otherwise only their positions).
    bool childControlWidth = true;
    bool childControlHeight = true;

    static void Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t);

  protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

  private:
    void ChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min,
                    float& preferred, float& flexible) const;
};

/// Stacks its children from the top down.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;
};

/// Lines its children up from left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;
};

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

/// Places its children in cells of cellSize, filling rows (or columns) from startCorner.
class GridLayoutGroup : public LayoutGroup {
  public:
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f, 0.0f};
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;

    static void Reflect(TypeBuilder<GridLayoutGroup>& t);
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

/// Sizes its own RectTransform to its content's minimum or preferred size (keeping anchors).
class ContentSizeFitter : public Component, public ILayoutController {
  public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayout(int axis) override;
    bool controlsSelf() const override { return true; }

    static void Reflect(TypeBuilder<ContentSizeFitter>& t);
};

/// Reading an object's layout sizes (the rules at the top of this file).
namespace LayoutUtility {
float GetMinSize(const RectTransform* rect, int axis);
float GetPreferredSize(const RectTransform* rect, int axis);
float GetFlexibleSize(const RectTransform* rect, int axis);
float GetMinWidth(const RectTransform* rect);
float GetPreferredWidth(const RectTransform* rect);
float GetMinHeight(const RectTransform* rect);
float GetPreferredHeight(const RectTransform* rect);
/// Lays out the tree below `root` now (both axes).
void LayoutTree(RectTransform* root);
}  // namespace LayoutUtility

}  // namespace tug
