#pragma once
// The render module's component types and asset loaders, for programs that load content.

namespace tug {

/// Keeps the registrations of Camera, SpriteRenderer, SpriteMask, LineRenderer, MeshFilter and
/// MeshRenderer (static libraries drop unreferenced ones) and sets the loaders of materials and
/// meshes. Call once at start-up, before content is loaded.
void RegisterRenderTypes();

}  // namespace tug
