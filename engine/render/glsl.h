#pragma once
// The shading language the build targets. The shaders are written once, in the part of GLSL 3.30
// core that GLSL ES 3.00 (WebGL 2) shares, without a #version line; this preamble goes first.
// VELMORA_GLSL_ES is 1 in the browser build and 0 on the desktop (engine/render/CMakeLists.txt).

namespace velmora::engine {

inline constexpr bool kGlslEs = VELMORA_GLSL_ES;

// ES has no default precision for floats and shadow samplers in fragment shaders.
inline constexpr const char* kGlslPreamble =
    kGlslEs ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
            : "#version 330 core\n";

// The version line alone, for Dear ImGui's backend (it adds its own precision lines).
inline constexpr const char* kGlslVersion = kGlslEs ? "#version 300 es" : "#version 330 core";

}  // namespace velmora::engine
