/*
 * Sizes and places the children of layout groups in a tree of rectangles. LayoutTree handles x
 * completely before y, and for each axis first gathers wanted sizes from the leaves up, then
 * assigns real sizes from the root down. Groups collect their children during the x gathering and
 * keep that list for the three steps that follow, so the steps can't be reordered or run alone
 * after the hierarchy changed. Minimum, preferred and flexible sizes come from the layout elements
 * on each object through LayoutProperty, which groups and fitters both use.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_kinds.h"

namespace tug {
namespace {

// Registration happens as a side effect of initialising this constant. The names are the spellings
// that data uses for these enums.
const bool kNames = [] {
    EnumNames<TextAnchor>::Register({{"UpperLeft", TextAnchor::UpperLeft},
                                     {"UpperCenter", TextAnchor::UpperCenter},
                                     {"UpperRight", TextAnchor::UpperRight},
                                     {"MiddleLeft", TextAnchor::MiddleLeft},
                                     {"MiddleCenter", TextAnchor::MiddleCenter},
                                     {"MiddleRight", TextAnchor::MiddleRight},
                                     {"LowerLeft", TextAnchor::LowerLeft},
                                     {"LowerCenter", TextAnchor::LowerCenter},
                                     {"LowerRight", TextAnchor::LowerRight}});
    EnumNames<GridCorner>::Register({{"UpperLeft", GridCorner::UpperLeft},
                                     {"UpperRight", GridCorner::UpperRight},
                                     {"LowerLeft", GridCorner::LowerLeft},
                                     {"LowerRight", GridCorner::LowerRight}});
    EnumNames<GridAxis>::Register(
        {{"Horizontal", GridAxis::Horizontal}, {"Vertical", GridAxis::Vertical}});
    EnumNames<GridConstraint>::Register({{"Flexible", GridConstraint::Flexible},
                                         {"FixedColumnCount", GridConstraint::FixedColumnCount},
                                         {"FixedRowCount", GridConstraint::FixedRowCount}});
    EnumNames<FitMode>::Register({{"Unconstrained", FitMode::Unconstrained},
                                  {"MinSize", FitMode::MinSize},
                                  {"PreferredSize", FitMode::PreferredSize}});
    return true;
}();

float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float At(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

bool Usable(const Component* c) {
    return c != nullptr && c->isActiveAndEnabled();
}

// Picks one value from all usable layout elements on the object: the highest priority wins, and
// among equals the largest value. The order of the components therefore does not matter. A missing
// rectangle gives 0, not defaultValue.
template <class Getter>
float LayoutProperty(const RectTransform* rect, Getter getter, float defaultValue) {
    if (rect == nullptr) return 0.0f;
    float value = defaultValue;
    int maxPriority = INT_MIN;
    for (const auto& c : rect->gameObject()->components()) {
        const ILayoutElement* element = ui_detail::AsLayoutElement(c.get());
        if (element == nullptr || !Usable(c.get())) continue;
        const int priority = element->layoutPriority();
        if (priority < maxPriority) continue;
        const float v = getter(*element);
        // A negative value means not set. It is skipped before maxPriority is raised, so an
        // element of priority 1 returning -1 does not hide one of priority 0 returning 50.
        if (v < 0.0f) continue;
        if (priority > maxPriority) {
            value = v;
            maxPriority = priority;
        } else if (v > value) {
            value = v;
        }
    }
    return value;
}

void CalcInputs(Transform* node, int axis) {
    if (!node->gameObject()->activeInHierarchy()) return;
    // Children go first, because a group adds up sizes that its children must already have
    // calculated.
    for (Transform* child : node->children()) CalcInputs(child, axis);
    for (const auto& c : node->gameObject()->components()) {
        ILayoutElement* element = ui_detail::AsLayoutElement(c.get());
        if (element != nullptr && Usable(c.get())) element->CalculateLayoutInput(axis);
    }
}

void SetLayouts(Transform* node, int axis) {
    // An inactive object ends the walk here, so its whole subtree keeps its old rectangles.
    if (!node->gameObject()->activeInHierarchy()) return;
    // Own size first (fitters), then the children's (groups).
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : node->gameObject()->components()) {
            ILayoutController* controller = ui_detail::AsLayoutController(c.get());
            if (controller == nullptr || !Usable(c.get())) continue;
            // Pass 0 takes the controllers with controlsSelf() and pass 1 the others. A group
            // reads its own rectangle's size to place its children, so a fitter on the same object
            // must have set that size before.
            if (controller->controlsSelf() == (pass == 0)) controller->SetLayout(axis);
        }
    }
    // Runs after this object's controllers, so each child group finds the size its parent has just
    // given it.
    for (Transform* child : node->children()) SetLayouts(child, axis);
}

}  // namespace

TUG_COMPONENT(LayoutElement, Component)
TUG_COMPONENT(LayoutGroup, Component)
TUG_COMPONENT(HorizontalOrVerticalLayoutGroup, LayoutGroup)
TUG_COMPONENT(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)
TUG_COMPONENT(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)
TUG_COMPONENT(GridLayoutGroup, LayoutGroup)
TUG_COMPONENT(ContentSizeFitter, Component)

void LayoutElement::Reflect(TypeBuilder<LayoutElement>& t) {
    t.field("ignoreLayout", &LayoutElement::ignoreLayout)
        .field("minWidth", &LayoutElement::minWidth)
        .field("minHeight", &LayoutElement::minHeight)
        .field("preferredWidth", &LayoutElement::preferredWidth)
        .field("preferredHeight", &LayoutElement::preferredHeight)
        .field("flexibleWidth", &LayoutElement::flexibleWidth)
        .field("flexibleHeight", &LayoutElement::flexibleHeight)
        .field("layoutPriority", &LayoutElement::priority);
}

void LayoutGroup::Reflect(TypeBuilder<LayoutGroup>& t) {
    (void)kNames;
    t.field("padding", &LayoutGroup::padding).field("childAlignment", &LayoutGroup::childAlignment);
}

void HorizontalOrVerticalLayoutGroup::Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t) {
    t.field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
        .field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
        .field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
}

void GridLayoutGroup::Reflect(TypeBuilder<GridLayoutGroup>& t) {
    (void)kNames;
    t.field("startCorner", &GridLayoutGroup::startCorner)
        .field("startAxis", &GridLayoutGroup::startAxis)
        .field("cellSize", &GridLayoutGroup::cellSize)
        .field("spacing", &GridLayoutGroup::spacing)
        .field("constraint", &GridLayoutGroup::constraint)
        .field("constraintCount", &GridLayoutGroup::constraintCount);
}

void ContentSizeFitter::Reflect(TypeBuilder<ContentSizeFitter>& t) {
    (void)kNames;
    t.field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .field("verticalFit", &ContentSizeFitter::verticalFit);
}

void FieldCodec<RectOffset>::Read(const nlohmann::json& j, RectOffset& out, LoadContext& ctx) {
    static const char* const keys[] = {"left", "right", "top", "bottom"};
    float v[4] = {static_cast<float>(out.left), static_cast<float>(out.right),
                  static_cast<float>(out.top), static_cast<float>(out.bottom)};
    // Read as floats and then rounded to whole numbers, halves away from zero: 2.5 becomes 3 and
    // -2.5 becomes -3.
    detail::ReadComponents(j, v, 4, 4, keys, ctx, "a padding [left, right, top, bottom]");
    out = {static_cast<int>(std::lround(v[0])), static_cast<int>(std::lround(v[1])),
           static_cast<int>(std::lround(v[2])), static_cast<int>(std::lround(v[3]))};
}

// ---- LayoutUtility ----

namespace LayoutUtility {

float GetMinSize(const RectTransform* rect, int axis) {
    return LayoutProperty(
        rect, [axis](const ILayoutElement& e) { return e.LayoutMin(axis); }, 0.0f);
}

float GetPreferredSize(const RectTransform* rect, int axis) {
    const float preferred = LayoutProperty(
        rect, [axis](const ILayoutElement& e) { return e.LayoutPreferred(axis); }, 0.0f);
    // Preferred never falls below minimum: a minimum of 80 with a preferred size of 50 gives 80.
    // The group code relies on this when it interpolates between the two.
    return std::max(GetMinSize(rect, axis), preferred);
}

float GetFlexibleSize(const RectTransform* rect, int axis) {
    return LayoutProperty(
        rect, [axis](const ILayoutElement& e) { return e.LayoutFlexible(axis); }, 0.0f);
}

float GetMinWidth(const RectTransform* rect) {
    return GetMinSize(rect, 0);
}
float GetPreferredWidth(const RectTransform* rect) {
    return GetPreferredSize(rect, 0);
}
float GetMinHeight(const RectTransform* rect) {
    return GetMinSize(rect, 1);
}
float GetPreferredHeight(const RectTransform* rect) {
    return GetPreferredSize(rect, 1);
}

void LayoutTree(RectTransform* root) {
    if (root == nullptr) return;
    // x must be finished before y starts, since a height can depend on the final width: a flexible
    // grid counts its rows from the columns that fit its width.
    for (int axis = 0; axis < 2; ++axis) {
        CalcInputs(root, axis);
        SetLayouts(root, axis);
    }
}

}  // namespace LayoutUtility

// ---- LayoutGroup ----

RectTransform* LayoutGroup::rectTransform() const {
    return ui_detail::AsRect(transform());
}

// Rebuilds the list of children that take part, in hierarchy order, which is also the order of
// placement. The raw pointers stay in the list until the next call.
void LayoutGroup::CollectChildren() {
    children_.clear();
    for (Transform* child : transform()->children()) {
        auto* rect = ui_detail::AsRect(child);
        if (rect == nullptr || !child->gameObject()->activeInHierarchy()) continue;
        bool ignored = false;
        for (const auto& c : child->gameObject()->components()) {
            auto* element =
                ui_detail::As<LayoutElement>(c.get(), ui_detail::kLayoutElementComponent);
            // One enabled element with ignoreLayout is enough to leave the child out; a disabled
            // one has no say.
            if (element != nullptr && element->enabled() && element->ignoreLayout) ignored = true;
        }
        if (!ignored) children_.push_back(rect);
    }
}

void LayoutGroup::SetTotals(int axis, float min, float preferred, float flexible) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    const int a = static_cast<int>(childAlignment);
    // Gives 0, 0.5 or 1 for start, middle and end. This needs TextAnchor numbered row by row from
    // UpperLeft: MiddleRight is then 5, which gives 5 % 3 = 2, so 1.0 on x, and 5 / 3 = 1, so 0.5
    // on y.
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Distance from the left or top edge to the content. With 200 available, paddings of 10 and 10 and
// 100 required, the surplus is 80, and centred content starts at 10 + 40 = 50. A negative surplus
// is shared the same way, so centred content that is too large sticks out on both sides.
float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required =
        requiredSpaceWithoutPadding +
        static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    const RectTransform* rect = rectTransform();
    const float available = rect != nullptr ? At(rect->size(), axis) : 0.0f;
    const float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) +
           surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    if (child == nullptr) return;
    // A negative size means keep the child's present size. It is read before the anchors are
    // changed below.
    if (size < 0.0f) size = At(child->size(), axis);
    // Anchored to the parent's upper-left corner: x grows right, y grows down from there.
    child->anchorMin = {0.0f, 1.0f};
    child->anchorMax = {0.0f, 1.0f};
    At(child->sizeDelta, axis) = size;
    if (axis == 0) {
        // anchoredPosition places the pivot, not the edge. A child of width 100 at pos 10 with a
        // pivot of 0.5 gets x = 60.
        child->anchoredPosition.x = pos + size * child->pivot.x;
    } else {
        // pos counts down from the top while y grows up, and the pivot counts from the bottom. At
        // pos 10 with height 40 and a pivot of 0.5, y is -10 - 20 = -30.
        child->anchoredPosition.y = -pos - size * (1.0f - child->pivot.y);
    }
}

// ---- HorizontalOrVerticalLayoutGroup ----

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform* child, int axis, bool controlSize,
                                                 bool forceExpand, float& min, float& preferred,
                                                 float& flexible) const {
    // A child whose size is not controlled reports its present size as both minimum and preferred,
    // so interpolating between them cannot change it.
    if (!controlSize) {
        min = At(child->size(), axis);
        preferred = min;
        flexible = 0.0f;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Forced expansion gives every child at least one share of the surplus; a child that asks for
    // 2 still gets twice as much as its neighbours.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float combinedPadding =
        static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0.0f;
    // True when this axis crosses the stacking direction: x for a vertical group, y for a
    // horizontal one.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = rectChildren();
    for (RectTransform* child : children) {
        float min = 0.0f;
        float preferred = 0.0f;
        float flexible = 0.0f;
        ChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        // Across the stack the group is as large as its largest child; along it, the children and
        // the gaps add up.
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // The loop added a gap after every child, including the last. Three children of 20 with
    // spacing 5 sum to 75, less one gap makes 70, plus the padding.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetTotals(axis, totalMin, totalPreferred, totalFlexible);
}

// Uses the totals from CalcAlongAxis, so the input step for the same axis must come first.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const RectTransform* rect = rectTransform();
    if (rect == nullptr) return;
    const float size = At(rect->size(), axis);
    const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float alignment = AlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = rectChildren();
    if (alongOtherAxis) {
        const float inner =
            size - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
        for (RectTransform* child : children) {
            float min = 0.0f;
            float preferred = 0.0f;
            float flexible = 0.0f;
            ChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
            // A child without a flexible share stops at its preferred size, while one with a share
            // fills the space inside the padding. With 180 inside, a minimum of 20 and a preferred
            // size of 100, that is 100 or 180.
            const float required = std::clamp(inner, min, flexible > 0.0f ? size : preferred);
            const float start = StartOffset(axis, required);
            if (controlSize) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                // The child keeps its own size and is aligned within its slot. Centred in a slot
                // of 180, a child of 100 moves by 40.
                const float offset = (required - At(child->size(), axis)) * alignment;
                SetChildAlongAxis(child, axis, start + offset);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float itemFlexibleMultiplier = 0.0f;
    const float totalPreferred = LayoutPreferred(axis);
    const float totalMin = LayoutMin(axis);
    const float totalFlexible = LayoutFlexible(axis);
    const float surplus = size - totalPreferred;
    if (surplus > 0.0f) {
        // When nobody takes the surplus, the children move as one block according to the
        // alignment.
        if (totalFlexible == 0.0f) {
            // The padding is taken off because StartOffset adds it again.
            pos = StartOffset(axis,
                              totalPreferred - static_cast<float>(axis == 0 ? padding.horizontal()
                                                                            : padding.vertical()));
        } else {
            // Size per flexible share. A group of 300 whose children prefer 200 in total with 2
            // shares hands out 50 per share.
            itemFlexibleMultiplier = surplus / totalFlexible;
        }
    }
    float minMaxLerp = 0.0f;
    // Between minimum and preferred, all children shrink by the same fraction. With totals of 100
    // and 300 and a size of 200 it is 0.5. Below the minimum it stays 0, so children keep their
    // minimum and run past the edge. Equal totals are skipped to avoid dividing by zero.
    if (totalMin != totalPreferred) {
        minMaxLerp = Mathf::Clamp01((size - totalMin) / (totalPreferred - totalMin));
    }
    for (RectTransform* child : children) {
        float min = 0.0f;
        float preferred = 0.0f;
        float flexible = 0.0f;
        ChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        // Only one part is at work at a time: a surplus puts the interpolation at preferred, and
        // without one the multiplier is 0.
        const float childSize =
            Mathf::LerpUnclamped(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            const float offset = (childSize - At(child->size(), axis)) * alignment;
            SetChildAlongAxis(child, axis, pos + offset);
        }
        // Advances by the slot, not by the child's own size, so uncontrolled children are still
        // spread evenly.
        pos += childSize + spacing;
    }
}

void VerticalLayoutGroup::CalculateLayoutInput(int axis) {
    // Collected on x only; the y pass works on the same list.
    if (axis == 0) CollectChildren();
    CalcAlongAxis(axis, true);
}

void VerticalLayoutGroup::SetLayout(int axis) {
    SetChildrenAlongAxis(axis, true);
}

void HorizontalLayoutGroup::CalculateLayoutInput(int axis) {
    // Same order as in the vertical group; only the stacking axis differs.
    if (axis == 0) CollectChildren();
    CalcAlongAxis(axis, false);
}

void HorizontalLayoutGroup::SetLayout(int axis) {
    SetChildrenAlongAxis(axis, false);
}

// ---- GridLayoutGroup ----

void GridLayoutGroup::CalculateLayoutInput(int axis) {
    // Serves the y pass, from the list that the x pass collected. The x pass counts again after
    // collecting.
    const auto count = static_cast<int>(rectChildren().size());
    if (axis == 0) {
        CollectChildren();
        const auto n = static_cast<int>(rectChildren().size());
        int minColumns = 1;
        int preferredColumns = 1;
        if (constraint == GridConstraint::FixedColumnCount) {
            minColumns = preferredColumns = std::max(1, constraintCount);
        } else if (constraint == GridConstraint::FixedRowCount) {
            // Columns needed for a fixed number of rows, rounded up: 7 children in 3 rows need 3.
            // The 0.001 keeps a rounding error in an exact division from adding a column.
            minColumns = preferredColumns = static_cast<int>(std::ceil(
                static_cast<float>(n) / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
        } else {
            // A flexible grid can shrink to one column but prefers to be about square: 10 children
            // ask for 4 columns.
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        }
        const float pad = static_cast<float>(padding.horizontal());
        // Each column brings a gap and the last one is taken off: 3 columns of 100 with spacing 10
        // need 110 * 3 - 10 = 320. The flexible -1 stands for not set.
        SetTotals(0, pad + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
                  pad + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x,
                  -1.0f);
        return;
    }
    int minRows = 1;
    if (constraint == GridConstraint::FixedColumnCount) {
        minRows = static_cast<int>(std::ceil(
            static_cast<float>(count) / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
    } else if (constraint == GridConstraint::FixedRowCount) {
        minRows = std::max(1, constraintCount);
    } else {
        const RectTransform* rect = rectTransform();
        const float width = rect != nullptr ? rect->size().x : 0.0f;
        // The last cell needs no gap, so one is added to the width first. Without padding, a width
        // of 340 with cells of 100 and spacing 10 gives 350 / 110, so 3 columns, and 7 children
        // need 3 rows.
        const int cellCountX = std::max(
            1, static_cast<int>(std::floor(
                   (width - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) /
                   (cellSize.x + spacing.x))));
        minRows =
            static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(cellCountX)));
    }
    const float space = static_cast<float>(padding.vertical()) +
                        (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
    SetTotals(1, space, space, -1.0f);
}

void GridLayoutGroup::SetLayout(int axis) {
    const auto& children = rectChildren();
    if (axis == 0) {
        // Sizes only; places are set on the y pass when both sizes are known.
        for (RectTransform* child : children) {
            child->anchorMin = {0.0f, 1.0f};
            child->anchorMax = {0.0f, 1.0f};
            child->sizeDelta = cellSize;
        }
        return;
    }
    const RectTransform* rect = rectTransform();
    if (rect == nullptr || children.empty()) return;
    const Vector2 size = rect->size();
    const int count = static_cast<int>(children.size());
    int cellCountX = 1;
    int cellCountY = 1;
    if (constraint == GridConstraint::FixedColumnCount) {
        cellCountX = std::max(1, constraintCount);
        // Rounds up in whole numbers: 7 children in 3 columns make 2 full rows and one more.
        if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
    } else if (constraint == GridConstraint::FixedRowCount) {
        cellCountY = std::max(1, constraintCount);
        if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
    } else {
        auto fit = [](float available, float pad, float cell, float gap) {
            if (cell + gap <= 0.0f) return INT_MAX;
            // Same count as in the input step, with at least one cell however small the space is.
            return std::max(
                1, static_cast<int>(std::floor((available - pad + gap + 0.001f) / (cell + gap))));
        };
        cellCountX = fit(size.x, static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
        cellCountY = fit(size.y, static_cast<float>(padding.vertical()), cellSize.y, spacing.y);
    }
    // Needs GridCorner numbered UpperLeft, UpperRight, LowerLeft, LowerRight from 0: the remainder
    // then tells right from left and the quotient lower from upper.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int cellsPerMainAxis = 1;
    int actualX = 1;
    int actualY = 1;
    auto ceilDiv = [](int a, int b) { return (a + b - 1) / std::max(1, b); };
    if (startAxis == GridAxis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        // Counts only the cells really used. Two children in a grid with room for 5 columns use 2,
        // so alignment centres those two and not an empty row of 5.
        actualX = std::clamp(cellCountX, 1, count);
        actualY = std::clamp(cellCountY, 1, ceilDiv(count, cellsPerMainAxis));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, count);
        actualX = std::clamp(cellCountX, 1, ceilDiv(count, cellsPerMainAxis));
    }
    // Size of the used block without padding, which StartOffset adds itself.
    const Vector2 required{
        static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
        static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y};
    const Vector2 start{StartOffset(0, required.x), StartOffset(1, required.y)};
    for (int i = 0; i < count; ++i) {
        int posX = 0;
        int posY = 0;
        if (startAxis == GridAxis::Horizontal) {
            // With 3 cells per row, child 5 lands in column 2 of row 1. A vertical start axis
            // swaps the two results and fills column by column.
            posX = i % cellsPerMainAxis;
            posY = i / cellsPerMainAxis;
        } else {
            posX = i / cellsPerMainAxis;
            posY = i % cellsPerMainAxis;
        }
        // Starting from the right or the bottom mirrors the index inside the used block: with 3
        // columns, column 0 becomes 2. The block itself stays where the alignment put it.
        if (cornerX == 1) posX = actualX - 1 - posX;
        if (cornerY == 1) posY = actualY - 1 - posY;
        RectTransform* child = children[static_cast<std::size_t>(i)];
        // Both axes are placed here, because the start on y needs the group's final height, known
        // only in this pass.
        SetChildAlongAxis(child, 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(posX),
                          cellSize.x);
        SetChildAlongAxis(child, 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(posY),
                          cellSize.y);
    }
}

// ---- ContentSizeFitter ----

void ContentSizeFitter::SetLayout(int axis) {
    const FitMode fit = axis == 0 ? horizontalFit : verticalFit;
    // Leaves this axis to whatever else sets it, such as the anchors or a parent group.
    if (fit == FitMode::Unconstrained) return;
    auto* rect = ui_detail::AsRect(transform());
    if (rect == nullptr) return;
    // Reads the layout elements on this same object, for example a group beside the fitter, whose
    // totals for this axis were calculated just before.
    const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                               : LayoutUtility::GetPreferredSize(rect, axis);
    rect->SetSizeWithCurrentAnchors(axis, size);
}

}  // namespace tug
