/*
 * Refers to the render component types, the Renderer base included, then registers sprite enum
 * names and hooks in material and mesh files, so one call brings them all into the program.
 */
#include "engine/render/register_render_types.h"

#include "engine/core/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace tug {

void RegisterRenderTypes() {
    TUG_USE_TYPE(Renderer);
    TUG_USE_TYPE(Camera);
    TUG_USE_TYPE(SpriteRenderer);
    TUG_USE_TYPE(SpriteMask);
    TUG_USE_TYPE(LineRenderer);
    TUG_USE_TYPE(MeshFilter);
    TUG_USE_TYPE(MeshRenderer);
    RegisterSpriteEnumNames();
    UseMaterialFiles();
    UseMeshFiles();
}

}  // namespace tug
