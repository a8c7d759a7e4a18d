#pragma once
// LineRenderer: a line of some width through a list of points, in world or local space. Width
// and colour go from their start to their end values along the line's length.
#include <vector>

#include "engine/render/renderer.h"

namespace tug {

class LineRenderer : public Renderer {
  public:
    std::vector<Vector3> positions;
    float startWidth = 0.1f;  ///< world units
    float endWidth = 0.1f;
    float widthMultiplier = 1.0f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    /// Points are world positions; otherwise they are local to the object's transform.
    bool useWorldSpace = true;
    /// Joins the last point back to the first.
    bool loop = false;

    int positionCount() const { return static_cast<int>(positions.size()); }
    /// Resizes the list; new points are (0, 0, 0).
    void setPositionCount(int count);
    /// Sets point `index`; an index outside the list logs one error and does nothing.
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& points) { positions = points; }
    /// Same width at both ends.
    void setWidth(float width) { startWidth = endWidth = width; }
    void setColor(Color color) { startColor = endColor = color; }

    void Draw(RenderContext& context) override;
    bool WorldBounds(Rect& out) const override;

    static void Reflect(TypeBuilder<LineRenderer>& t);

  private:
    std::vector<Vector2> pixels_;
    std::vector<float> widths_;
    std::vector<Color32> colors_;
};

}  // namespace tug
