#pragma once

namespace gm {

// The GLSL the renderer's programs share (its built-in shaders and every variant of the configurable one),
// written once. A program's source is the version line, its defines, then these pieces and its own part.
class ShaderSource {
 public:
  static const char* Version();  // "#version 330 core"
  // The mesh vertex stage: the vertex layout and matrices in; world position, normal, colour, texture
  // coordinates and shadow-map position out. With LIGHTING_VERTEXLIT it also lights each vertex (vLight).
  static const char* MeshVertex();
  // What a fragment stage of a mesh program reads from MeshVertex, and its one output "frag".
  static const char* MeshFragmentInterface();
  // The surface and light uniforms of the lit programs, with Environment(direction) (the sky and ground
  // ambient seen in a direction), SurfaceAt(paint, normal) (view direction, diffuse part and reflectance),
  // ShadowAt() (how much of the shadowing light reaches the fragment) and LightAt(i, ...) (light i's
  // direction, incidence and shadow, false when it is off or behind).
  static const char* Lighting();
};

}  // namespace gm
