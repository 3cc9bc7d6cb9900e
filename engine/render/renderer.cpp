/*
 * Draws a frame with OpenGL in two stages: recording and execution. BeginFrame resets the lists
 * and stores camera and light, the Draw calls append to them, and EndFrame runs the passes: shadow
 * map, opaque meshes, transparent meshes, then ribbons and particles. Meshes are uploaded when
 * first recorded and textures when first drawn; both stay cached in Impl, meshes by id and
 * textures by picture address. Offscreen frames go to a multisampled target and are resolved into
 * a plain one, which BindOutput and ReadPixels use. Everything from Initialize to the destructor
 * needs the same GL context to be current.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include "engine/render/glsl.h"

namespace velmora::engine {
namespace {

// Index of the sections below: shaders, GPU meshes, targets, the frame.

constexpr const char* kLitVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightPosition;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vLightPosition = uLightViewProjection * world;
  gl_Position = uViewProjection * world;
}
)";

// Shadow() averages nine depth comparisons around the fragment for soft edges and treats whatever
// lies outside the light's box as lit. The bias grows from 0.0008 on faces towards the light to
// 0.004 at grazing angles, where one shadow texel spans more depth and surfaces would otherwise
// shade themselves. Ambient and direct light share a total of 1: with ambient 0.3, an upward face
// under a vertical light gets 0.3 + 0.7 = 1, and 0.3 when fully shadowed at strength 1. Unlit
// materials return before any of this.
constexpr const char* kLitFragment = R"(in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPosition;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform bool uHasTexture;
uniform bool uUnlit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
out vec4 fragColor;

float Shadow(float bias) {
  vec3 p = vLightPosition.xyz / vLightPosition.w * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
  float lit = 0.0;
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - bias));
  return lit / 9.0;
}

void main() {
  vec4 base = uColor;
  if (uHasTexture) base *= texture(uTexture, vUv);
  if (uUnlit) { fragColor = base; return; }
  vec3 n = normalize(vNormal);
  float facing = dot(n, -uLightDirection);
  float direct = max(facing, 0.0);
  float bias = mix(0.004, 0.0008, clamp(facing, 0.0, 1.0));
  float shadow = mix(1.0, Shadow(bias), uShadowStrength);
  float sky = mix(0.75, 1.0, n.y * 0.5 + 0.5);  // a little darker underneath
  float light = uAmbient * sky + (1.0 - uAmbient) * direct * shadow;
  fragColor = vec4(base.rgb * uLightColor * light, base.a);
}
)";

constexpr const char* kDepthVertex = R"(layout(location = 0) in vec3 aPosition;
uniform mat4 uLightViewProjection;
uniform mat4 uModel;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// The depth buffer is written without any fragment output, so an empty body is enough.
constexpr const char* kDepthFragment = R"(void main() {}
)";

// Positions arrive in world space, because ribbons and particles are expanded on the CPU, so there
// is no model matrix.
constexpr const char* kColorVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = uViewProjection * vec4(aPosition, 1.0); }
)";

constexpr const char* kColorFragment = R"(in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

constexpr int kShadowSize = 2048;
// Counted in frames rather than seconds, so the time a mesh stays cached depends on the frame
// rate.
constexpr int kReleaseAfterFrames = 300;

// Puts kGlslPreamble in front of each source, so the strings above start directly with their
// declarations. On failure the shader object is deleted and the driver's log, cut to the buffer's
// size, becomes the error.
platform::Result<GLuint> Compile(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  const char* sources[] = {kGlslPreamble, source};
  glShaderSource(shader, 2, sources, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    return platform::Fail(std::string("shader: ") + log);
  }
  return shader;
}

// The caller owns the returned program. Every failing path deletes the GL objects made so far, so
// an error leaves nothing behind.
platform::Result<GLuint> Link(const char* vertex, const char* fragment) {
  const platform::Result<GLuint> vs = Compile(GL_VERTEX_SHADER, vertex);
  if (!vs) return platform::Fail(vs.error());
  const platform::Result<GLuint> fs = Compile(GL_FRAGMENT_SHADER, fragment);
  if (!fs) {
    glDeleteShader(vs.value());
    return platform::Fail(fs.error());
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs.value());
  glAttachShader(program, fs.value());
  glLinkProgram(program);
  // Deleting an attached shader only marks it; GL keeps it until the program itself goes.
  glDeleteShader(vs.value());
  glDeleteShader(fs.value());
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    glDeleteProgram(program);
    return platform::Fail(std::string("program: ") + log);
  }
  return program;
}

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  // Counted in indices, not bytes or triangles: sub-meshes of 36 and 6 indices give (0, 36) and
  // (36, 6).
  std::vector<std::pair<GLsizei, GLsizei>> ranges;  // (first index, count) per sub-mesh
  int triangles = 0;
  long lastUsed = 0;
};

// Tightly interleaved to match the attribute pointers that Initialize sets on colorVao; a change
// of layout must be made in both places.
struct ColorVertex {
  glm::vec3 position;
  glm::vec4 color;
};

// One recorded mesh. The matrix is copied, but the materials are only pointed to, so they and
// their pictures must outlive EndFrame.
struct MeshDraw {
  const GpuMesh* gpu;
  glm::mat4 model;
  std::vector<const RenderMaterial*> materials;
  bool castShadows;
  bool transparent;
};

// Static because recorded draws keep its address until EndFrame. It is unlit so that the magenta
// looks the same under any light.
const RenderMaterial& Missing() {
  static const RenderMaterial magenta{{1.0f, 0.0f, 1.0f, 1.0f}, nullptr, true};
  return magenta;
}

}  // namespace

// The camera looks along its local +z with +y up, in a left-handed frame.
glm::mat4 ViewMatrix(const CameraView& camera) {
  const glm::vec3 forward = camera.rotation * glm::vec3(0, 0, 1);
  const glm::vec3 up = camera.rotation * glm::vec3(0, 1, 0);
  return glm::lookAtLH(camera.position, camera.position + forward, up);
}

// The field of view is vertical and in degrees. The NO variant maps depth to -1..1, which is GL's
// default clip range.
glm::mat4 ProjectionMatrix(const CameraView& camera, float aspect) {
  return glm::perspectiveLH_NO(glm::radians(camera.fieldOfView), aspect, camera.nearPlane, camera.farPlane);
}

// Returns pixels with the origin at the top left, and the distance along the view axis in z. In an
// 800 x 600 view, a point 5 units straight ahead gives (400, 300, 5). A point behind the camera
// still gets x and y, so callers must check that z is positive before using them.
glm::vec3 WorldToScreen(const CameraView& camera, int width, int height, const glm::vec3& world) {
  const glm::vec4 view = ViewMatrix(camera) * glm::vec4(world, 1.0f);
  const glm::vec4 clip = ProjectionMatrix(camera, static_cast<float>(width) / std::max(height, 1)) * view;
  // A point in the camera's own plane has no projection; this avoids dividing by nearly zero.
  if (std::abs(clip.w) < 1e-6f) return {0, 0, view.z};
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * width, (0.5f - ndc.y * 0.5f) * height, view.z};
}

struct Renderer::Impl {
  GLuint lit = 0, depth = 0, color = 0;
  GLuint shadowFbo = 0, shadowTexture = 0;
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0;
  int targetWidth = 0, targetHeight = 0;
  GLuint colorVao = 0, colorVbo = 0;
  std::unordered_map<uint64_t, GpuMesh> meshes;
  // Entries stay until the renderer is destroyed. The address is the only key, so new pixels in
  // the same Image are not picked up.
  std::unordered_map<const Image*, GLuint> textures;
  long frame = 0;

  // The frame being recorded.
  int width = 0, height = 0;
  bool offscreen = false;
  CameraView camera;
  DirectionalLight light;
  std::vector<MeshDraw> draws;
  std::vector<ColorVertex> blended;  // ribbons and particles as triangles

  // Returns the cached GPU copy for the mesh's id, or builds it. Both paths stamp the current
  // frame, which keeps ReleaseUnused from freeing a mesh that this frame still has to draw.
  // Missing normals become straight up and missing texture coordinates zero, so one vertex layout
  // of eight floats serves every mesh.
  const GpuMesh& Upload(const Mesh& mesh) {
    auto it = meshes.find(mesh.id.value());
    if (it != meshes.end()) {
      it->second.lastUsed = frame;
      return it->second;
    }
    GpuMesh gpu;
    std::vector<float> vertices;
    vertices.reserve(mesh.positions.size() * 8);
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
      const glm::vec3 p = mesh.positions[i];
      const glm::vec3 n = mesh.HasNormals() ? mesh.normals[i] : glm::vec3(0, 1, 0);
      const glm::vec2 uv = mesh.HasUvs() ? mesh.uvs[i] : glm::vec2(0);
      vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    std::vector<uint32_t> indices;
    // All sub-meshes share one index buffer. Empty ones keep their range too, because range i must
    // match material slot i.
    for (const auto& list : mesh.submeshes) {
      gpu.ranges.emplace_back(static_cast<GLsizei>(indices.size()), static_cast<GLsizei>(list.size()));
      indices.insert(indices.end(), list.begin(), list.end());
    }
    gpu.triangles = static_cast<int>(indices.size() / 3);
    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    // The vertex array records the element buffer binding, so this has to happen while gpu.vao is
    // bound, and the vertex array must be unbound before another element buffer is bound.
    glGenBuffers(1, &gpu.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    gpu.lastUsed = frame;
    // References to unordered_map elements survive rehashing, so recorded draws may hold this
    // address while later uploads add more meshes.
    return meshes.emplace(mesh.id.value(), std::move(gpu)).first->second;
  }

  // Uploads on first use and leaves the new texture bound to the active unit, so EndFrame must
  // have unit 0 active when it calls this.
  GLuint Texture(const Image* image) {
    auto it = textures.find(image);
    if (it != textures.end()) return it->second;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    textures.emplace(image, texture);
    return texture;
  }

  // A mesh last used in frame 100 is kept through frame 400 and freed at the end of frame 401. If
  // it is drawn again later, Upload rebuilds it.
  void ReleaseUnused() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (frame - it->second.lastUsed > kReleaseAfterFrames) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ebo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Rebuilds both offscreen targets when the size changes. Multisampled pixels can't be read back
  // directly, so a second, single-sample framebuffer receives the resolved picture; its size and
  // format match because a multisample blit requires that.
  void EnsureTarget(int w, int h) {
    if (w == targetWidth && h == targetHeight && msaaFbo) return;
    if (msaaFbo) {
      glDeleteFramebuffers(1, &msaaFbo);
      glDeleteRenderbuffers(1, &msaaColor);
      glDeleteRenderbuffers(1, &msaaDepth);
      glDeleteFramebuffers(1, &resolveFbo);
      glDeleteRenderbuffers(1, &resolveColor);
    }
    targetWidth = w;
    targetHeight = h;
    glGenFramebuffers(1, &msaaFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    glGenRenderbuffers(1, &msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glGenRenderbuffers(1, &msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    // This framebuffer has no depth buffer, so whatever is drawn after BindOutput in an offscreen
    // frame is not hidden by the scene.
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glGenRenderbuffers(1, &resolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Fits an orthographic box around shadowCenter, looking along the light. With shadowRadius 10
  // the box is 20 x 20 wide, the eye stands 20 back and the far plane is at 40, so the centre sits
  // near the middle of the depth range. The direction must not be zero, since it is normalised
  // here.
  glm::mat4 LightViewProjection() const {
    const glm::vec3 dir = glm::normalize(light.direction);
    const float r = light.shadowRadius;
    const glm::vec3 eye = light.shadowCenter - dir * (r * 2.0f);
    // For a nearly vertical light the y axis is almost parallel to the view direction and lookAt
    // would degenerate, so z serves as up.
    const glm::vec3 up = std::abs(dir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    return glm::orthoLH_NO(-r, r, -r, r, 0.1f, r * 4.0f) * glm::lookAtLH(eye, light.shadowCenter, up);
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
  if (!impl_->lit) return;  // never initialised: no GL objects to free (and maybe no context)
  for (auto& [id, gpu] : impl_->meshes) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ebo);
  }
  // GL ignores the name 0 in its delete calls, so targets and programs that were never made need
  // no checks here or below.
  for (auto& [image, texture] : impl_->textures) glDeleteTextures(1, &texture);
  glDeleteProgram(impl_->lit);
  glDeleteProgram(impl_->depth);
  glDeleteProgram(impl_->color);
  Impl& r = *impl_;
  const GLuint framebuffers[] = {r.shadowFbo, r.msaaFbo, r.resolveFbo};
  glDeleteFramebuffers(3, framebuffers);
  const GLuint renderbuffers[] = {r.msaaColor, r.msaaDepth, r.resolveColor};
  glDeleteRenderbuffers(3, renderbuffers);
  glDeleteTextures(1, &r.shadowTexture);
  glDeleteVertexArrays(1, &r.colorVao);
  glDeleteBuffers(1, &r.colorVbo);
}

// The lit program is linked first, and the destructor relies on that: a non-zero `lit` tells it
// that there is something to free, even when a later program failed to link.
platform::Result<void> Renderer::Initialize() {
  Impl& r = *impl_;
  for (auto [program, vertex, fragment] : {std::tuple{&r.lit, kLitVertex, kLitFragment},
                                           std::tuple{&r.depth, kDepthVertex, kDepthFragment},
                                           std::tuple{&r.color, kColorVertex, kColorFragment}}) {
    const platform::Result<GLuint> linked = Link(vertex, fragment);
    if (!linked) return platform::Fail(linked.error());
    *program = linked.value();
  }

  glGenTextures(1, &r.shadowTexture);
  glBindTexture(GL_TEXTURE_2D, r.shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a lookup return the result of a depth comparison, as sampler2DShadow requires: 1 where
  // the fragment is no farther than the stored depth. With linear filtering, neighbouring results
  // are typically blended as well.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &r.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, r.shadowTexture, 0);
  // The framebuffer has depth only. Without switching off the colour buffers, GL 3.3 would call it
  // incomplete.
  const GLenum noColor = GL_NONE;
  glDrawBuffers(1, &noColor);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  glGenVertexArrays(1, &r.colorVao);
  glBindVertexArray(r.colorVao);
  glGenBuffers(1, &r.colorVbo);
  glBindBuffer(GL_ARRAY_BUFFER, r.colorVbo);
  glEnableVertexAttribArray(0);
  // The pointers remember colorVbo itself, so EndFrame can refill that buffer every frame without
  // setting the layout again.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                        reinterpret_cast<void*>(offsetof(ColorVertex, color)));
  glBindVertexArray(0);
  return {};
}

// Must come before the Draw calls: they append to the lists cleared here, and ribbons and
// particles are turned towards the camera stored here. Sizes are raised to at least 1, so a
// minimised window can't cause a division by zero in the aspect ratio.
void Renderer::BeginFrame(int width, int height, const CameraView& camera, const DirectionalLight& light,
                          bool offscreen) {
  Impl& r = *impl_;
  ++r.frame;
  r.width = std::max(width, 1);
  r.height = std::max(height, 1);
  r.camera = camera;
  r.light = light;
  r.offscreen = offscreen;
  r.draws.clear();
  r.blended.clear();
  stats_ = {};
}

// Uploads the mesh now but draws it in EndFrame, so the mesh data itself is not read again after
// this call. Extra materials are ignored, and missing or null ones become magenta.
void Renderer::DrawMesh(const Mesh& mesh, const glm::mat4& model,
                        std::span<const RenderMaterial* const> materials, bool castShadows) {
  if (mesh.positions.empty() || mesh.submeshes.empty()) return;
  Impl& r = *impl_;
  MeshDraw draw{&r.Upload(mesh), model, {}, castShadows, false};
  draw.materials.resize(mesh.submeshes.size(), nullptr);
  for (size_t i = 0; i < draw.materials.size(); ++i) {
    draw.materials[i] = i < materials.size() && materials[i] ? materials[i] : &Missing();
    // One translucent slot moves the whole mesh into the blended pass, opaque sub-meshes included,
    // and stops it from casting a shadow.
    if (draw.materials[i]->color.a < 0.999f) draw.transparent = true;
  }
  r.draws.push_back(std::move(draw));
}

// Builds a strip that faces the camera, with two triangles per segment, so n points add 6 * (n -
// 1) vertices. With `fade`, the first point is the strong end: for three points alpha is scaled by
// 1, 0.5 and 0, and width by 1, 0.65 and 0.3.
void Renderer::DrawRibbon(std::span<const glm::vec3> points, glm::vec4 color, float width, bool fade) {
  if (points.size() < 2) return;
  Impl& r = *impl_;
  ++stats_.ribbons;
  const glm::vec3 eye = r.camera.position;
  const size_t n = points.size();
  glm::vec3 prevLeft{}, prevRight{};
  glm::vec4 prevColor{};
  for (size_t i = 0; i < n; ++i) {
    // Inner points use the direction between both neighbours, which smooths the bends; the two
    // ends use their single segment.
    const glm::vec3 tangent = points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0];
    glm::vec3 side = glm::cross(tangent, eye - points[i]);
    const float len = glm::length(side);
    // The cross product vanishes when points coincide or the ribbon runs straight at the eye; a
    // fixed axis then avoids dividing by zero.
    side = len > 1e-6f ? side / len : glm::vec3(1, 0, 0);
    const float k = fade ? 1.0f - static_cast<float>(i) / (n - 1) : 1.0f;
    const glm::vec3 left = points[i] - side * (width * 0.5f * (fade ? 0.3f + 0.7f * k : 1.0f));
    const glm::vec3 right = points[i] + side * (width * 0.5f * (fade ? 0.3f + 0.7f * k : 1.0f));
    const glm::vec4 c{color.r, color.g, color.b, color.a * k};
    // The first point only sets up the previous edge; each later one closes a quad with it.
    if (i > 0) {
      r.blended.insert(r.blended.end(), {{prevLeft, prevColor}, {prevRight, prevColor}, {right, c},
                                         {prevLeft, prevColor}, {right, c}, {left, c}});
    }
    prevLeft = left;
    prevRight = right;
    prevColor = c;
  }
}

// Adds a square parallel to the camera's image plane, `size` long on each side. It needs no
// sorting by facing, since EndFrame draws these triangles without culling.
void Renderer::DrawParticle(const glm::vec3& position, glm::vec4 color, float size) {
  Impl& r = *impl_;
  ++stats_.particles;
  const glm::vec3 right = r.camera.rotation * glm::vec3(size * 0.5f, 0, 0);
  const glm::vec3 up = r.camera.rotation * glm::vec3(0, size * 0.5f, 0);
  const glm::vec3 a = position - right - up, b = position + right - up, c = position + right + up,
                  d = position - right + up;
  r.blended.insert(r.blended.end(), {{a, color}, {b, color}, {c, color}, {a, color}, {c, color}, {d, color}});
}

// Draws everything recorded since BeginFrame. The order matters: the lit pass reads the finished
// shadow map, and blended surfaces need the opaque colours and depths already in place.
void Renderer::EndFrame() {
  Impl& r = *impl_;
  const glm::mat4 lightViewProjection = r.LightViewProjection();
  const float aspect = static_cast<float>(r.width) / r.height;
  const glm::mat4 viewProjection = ProjectionMatrix(r.camera, aspect) * ViewMatrix(r.camera);

  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Outward faces wind clockwise on screen in the engine's left-handed frame.
  glFrontFace(GL_CW);

  // Shadow pass.
  glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
  glViewport(0, 0, kShadowSize, kShadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(r.depth);
  glUniformMatrix4fv(glGetUniformLocation(r.depth, "uLightViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(lightViewProjection));
  const GLint depthModel = glGetUniformLocation(r.depth, "uModel");
  for (const MeshDraw& draw : r.draws) {
    // The shadow map can only store full blocking, so a translucent mesh would throw a solid
    // shadow.
    if (!draw.castShadows || draw.transparent) continue;
    glUniformMatrix4fv(depthModel, 1, GL_FALSE, glm::value_ptr(draw.model));
    glBindVertexArray(draw.gpu->vao);
    // Depth needs no materials, so all sub-meshes go out in a single call over the shared index
    // buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(draw.gpu->triangles * 3), GL_UNSIGNED_INT, nullptr);
  }

  // Lit pass.
  if (r.offscreen) {
    r.EnsureTarget(r.width, r.height);
    glBindFramebuffer(GL_FRAMEBUFFER, r.msaaFbo);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glViewport(0, 0, r.width, r.height);
  const glm::vec4 clear = r.camera.clearColor;
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(r.lit);
  auto loc = [&](const char* name) { return glGetUniformLocation(r.lit, name); };
  glUniformMatrix4fv(loc("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniformMatrix4fv(loc("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lightViewProjection));
  glUniform3fv(loc("uLightDirection"), 1, glm::value_ptr(glm::normalize(r.light.direction)));
  glUniform3fv(loc("uLightColor"), 1, glm::value_ptr(r.light.color * r.light.intensity));
  glUniform1f(loc("uAmbient"), r.light.ambient);
  glUniform1f(loc("uShadowStrength"), r.light.shadowStrength);
  glUniform1f(loc("uShadowTexel"), 1.0f / kShadowSize);
  glUniform1i(loc("uShadowMap"), 1);
  glUniform1i(loc("uTexture"), 0);
  // The shadow map stays on unit 1 for the whole pass. Unit 0 is made active again afterwards,
  // because material textures are bound, and on first use uploaded, through the active unit.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, r.shadowTexture);
  glActiveTexture(GL_TEXTURE0);
  const GLint model = loc("uModel"), normalMatrix = loc("uNormalMatrix"), color = loc("uColor"),
              hasTexture = loc("uHasTexture"), unlit = loc("uUnlit");
  auto drawPass = [&](bool transparent) {
    for (const MeshDraw& draw : r.draws) {
      if (draw.transparent != transparent) continue;
      glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(draw.model));
      // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of (2, 1,
      // 1) multiplies a normal's x by 0.5. The shader restores its length.
      const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(draw.model)));
      glUniformMatrix3fv(normalMatrix, 1, GL_FALSE, glm::value_ptr(normals));
      glBindVertexArray(draw.gpu->vao);
      // Counts once per mesh, whatever its number of sub-meshes; the shadow pass is not counted.
      ++stats_.meshDraws;
      stats_.triangles += draw.gpu->triangles;
      for (size_t s = 0; s < draw.gpu->ranges.size(); ++s) {
        const auto [first, count] = draw.gpu->ranges[s];
        if (count == 0) continue;
        const RenderMaterial& material = *draw.materials[s];
        glUniform4fv(color, 1, glm::value_ptr(material.color));
        glUniform1i(unlit, material.unlit ? 1 : 0);
        glUniform1i(hasTexture, material.texture ? 1 : 0);
        if (material.texture) glBindTexture(GL_TEXTURE_2D, r.Texture(material.texture));
        // GL expects the start as a byte offset: first index 36 becomes 36 * 4 = 144.
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
      }
    }
  };
  drawPass(false);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Blended surfaces are still tested against the opaque depths, but do not write their own, so
  // one doesn't cut out another drawn after it.
  glDepthMask(GL_FALSE);
  drawPass(true);

  // Ribbons and particles.
  if (!r.blended.empty()) {
    // Ribbon quads can wind either way depending on the viewpoint, so culling would drop some of
    // them. The next EndFrame switches it on again.
    glDisable(GL_CULL_FACE);
    glUseProgram(r.color);
    glUniformMatrix4fv(glGetUniformLocation(r.color, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glBindVertexArray(r.colorVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.colorVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.blended.size() * sizeof(ColorVertex)),
                 r.blended.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(r.blended.size()));
  }
  // The mask also governs glClear; left off, the next frame's depth buffers would not be cleared.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);

  if (r.offscreen) {
    // The blit averages the samples into the resolve target. Source and destination rectangles are
    // equal, as a multisample resolve needs.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.resolveFbo);
    glBlitFramebuffer(0, 0, r.width, r.height, 0, 0, r.width, r.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // Comes last, when no recorded draw will use its GPU mesh again.
  r.ReleaseUnused();
}

// Call it after EndFrame: in an offscreen frame the resolve replaces the target's colours, so
// anything drawn there earlier would be lost. For a window it binds the default framebuffer.
void Renderer::BindOutput() {
  Impl& r = *impl_;
  glBindFramebuffer(GL_FRAMEBUFFER, r.offscreen && r.resolveFbo ? r.resolveFbo : 0);
  glViewport(0, 0, r.width, r.height);
}

// Reads the resolved picture at the size of the target, not of the current frame. Before the first
// offscreen frame there is no target and the image comes back empty.
Image Renderer::ReadPixels() const {
  const Impl& r = *impl_;
  Image image;
  if (!r.resolveFbo) return image;
  image.width = r.targetWidth;
  image.height = r.targetHeight;
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, r.resolveFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's rows run bottom-up.
  const size_t row = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> flipped(image.rgba.size());
  // With a height of 3, output row 0 comes from GL row 2, row 1 stays and row 2 comes from row 0.
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(image.rgba.begin() + static_cast<ptrdiff_t>((image.height - 1 - y) * row), row,
                flipped.begin() + static_cast<ptrdiff_t>(y * row));
  }
  image.rgba.swap(flipped);
  return image;
}

}  // namespace velmora::engine
