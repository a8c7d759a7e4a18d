#pragma once
// MeshFilter holds the mesh of an object; MeshRenderer draws it, each submesh with the material
// at the same index (the last one when there are fewer), tinted by the material's "_Color" and
// the mesh's vertex colours. Vertices are projected straight onto the view.
#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace tug {

class MeshFilter : public Component {
  public:
    /// The mesh shared with every filter that uses it.
    std::shared_ptr<Mesh> sharedMesh;

    /// This filter's own copy of the mesh, made on first use; changing it changes only this
    /// object.
    std::shared_ptr<Mesh> mesh();
    void setMesh(std::shared_ptr<Mesh> value);

    static void Reflect(TypeBuilder<MeshFilter>& t);

  private:
    bool ownMesh_ = false;
};

class MeshRenderer : public Renderer {
  public:
    void Draw(RenderContext& context) override;
    bool WorldBounds(Rect& out) const override;

  private:
    std::vector<Vector2> pixels_;
};

}  // namespace tug
