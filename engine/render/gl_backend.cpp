// The GL backend: OpenGL 3.3 core or GLES 3.0, through libepoxy. Shaders are written once
// in the common subset and get their version line per context.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_frame.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

// The context GL objects were made in. Objects of an older (or no) context are not deleted
// through GL: their context took them along.
uint32_t gContext = 0;
// Counts up with each init and never goes back, so a new context can't be mistaken for an old one.
// 0 is kept for "no context".
uint32_t gContextCounter = 0;

// True when objects stamped with gen may be deleted through GL. After a second init gContext is 2,
// so objects stamped 1 fail. The last test covers a context that is no longer current on this
// thread.
bool contextLive(uint32_t gen) {
  return gen != 0 && gen == gContext && SDL_GL_GetCurrentContext();
}

// GL side of a Texture, owned by the texture itself. gen tells which context made the name and
// version which pixels it holds; useTexture compares both before it binds.
struct GlTexture final : Texture::BackendData {
  GLuint name = 0;
  uint32_t gen = 0;
  uint64_t version = 0;
  ~GlTexture() override {
    if (name && contextLive(gen)) glDeleteTextures(1, &name);
  }
};

// The same scheme for a mesh, kept up to date by bindMesh. The vertex array remembers the layout
// and the index buffer, so binding vao is enough to draw.
struct GlMesh final : Mesh::BackendData {
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint32_t gen = 0;
  uint64_t version = 0;
  ~GlMesh() override {
    if (!contextLive(gen)) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
  }
};

// Vertex stage of all the programs; build puts a define in front to pick the variant. With BEAM,
// each vertex moves half of _Width along its normal after the model transform, so the model's
// scale doesn't change the amount added.
const char* kVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMatrix;
#ifdef BEAM
uniform float _Width;
#endif
out vec2 v_uv;
out vec4 v_color;
out vec3 v_normal;
out vec3 v_world;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
#ifdef BEAM
  world.xyz += a_normal * (_Width * 0.5);
#endif
  v_world = world.xyz;
  v_normal = u_normalMatrix * a_normal;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProj * world;
}
)";

// Without a define this is tint times texture. BEAM measures t along the axis from _StartPoint,
// discards what lies before 0 or past the longer of the axis and _Distance, and repeats the
// texture every 2 * _Scale units: with _Scale 1, t = 3 gives u = 1.5. Alpha is full at across =
// 0.5 and falls to 0 at both edges. The 0.0001 floors keep a zero length or scale from dividing by
// zero.
const char* kFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec3 v_normal;
in vec3 v_world;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform float u_time;
#ifdef LIT
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
#endif
#if defined(BEAM) || defined(BEAM_LINE)
uniform sampler2D _Noise;
uniform vec4 _Noise_ST;
uniform float _ScrollSpeed;
#endif
#ifdef BEAM
uniform vec4 _StartPoint;
uniform vec4 _EndPoint;
uniform float _Distance;
uniform float _Scale;
uniform float _Dissolve;
#endif
out vec4 fragColor;
void main() {
  vec4 c = _Color * v_color;
#if defined(BEAM)
  vec3 axis = _EndPoint.xyz - _StartPoint.xyz;
  float len = max(max(length(axis), _Distance), 0.0001);
  float t = dot(v_world - _StartPoint.xyz, axis / max(length(axis), 0.0001));
  if (t < 0.0 || t > len) discard;
  float across = v_uv.x;
  vec2 uv = vec2(t / max(2.0 * _Scale, 0.0001), across);
  vec4 tex = texture(_MainTex, uv * _MainTex_ST.xy + _MainTex_ST.zw);
  float n = texture(_Noise, vec2(t - u_time * _ScrollSpeed, across) * _Noise_ST.xy + _Noise_ST.zw).r;
  float d = clamp(_Dissolve, 0.0, 1.0);
  if (n < d) discard;
  float edge = 1.0 - abs(across * 2.0 - 1.0);
  c *= tex;
  c.a *= edge * (1.0 - d);
#elif defined(BEAM_LINE)
  vec2 uvm = v_uv * _MainTex_ST.xy + _MainTex_ST.zw;
  vec2 uvn = v_uv * _Noise_ST.xy + _Noise_ST.zw - vec2(u_time * _ScrollSpeed, 0.0);
  c *= texture(_MainTex, uvm) * texture(_Noise, uvn);
#else
  c *= texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw);
#endif
#ifdef LIT
  vec3 nrm = normalize(v_normal);
  float diffuse = max(dot(nrm, -u_lightDir), 0.0);
  c.rgb *= u_ambient + u_lightColor * diffuse;
#endif
  fragColor = c;
}
)";

// The order must match the defines array in init, which is indexed by the same values.
enum ProgramKind { kUnlit, kLit, kBeamLine, kBeam, kProgramCount };

// A uniform that the variant doesn't use gets location -1. GL ignores writes to -1, so apply tests
// locations only to skip needless work.
struct Program {
  GLuint id = 0;
  GLint model, viewProj, normalMatrix, color, mainTex, mainTexST, time;
  GLint lightDir, lightColor, ambient;
  GLint noise, noiseST, scroll;
  GLint start, end, distance, scale, dissolve, width;
};

// What GL was last told, so apply can leave out calls that change nothing. The defaults must equal
// the state draw sets at the start of a frame; if they differed, a needed change would be skipped.
struct GlState {
  BlendMode blend = BlendMode::Opaque;
  bool depthTest = true;
  bool cull = true;
  bool frontCw = true;
  bool scissor = false;
  Rect scissorRect;
  const Program* program = nullptr;
  GLuint vao = 0;
};

class GlBackend final : public RenderBackend {
 public:
  bool init(bool gles, std::string* error) {
    gles_ = gles;
    if (!SDL_GL_GetCurrentContext()) {
      if (error) *error = "no current GL context";
      return false;
    }
    // Set before anything is created, so that if a build fails the destructor still finds a live
    // context and deletes the programs made so far.
    gContext = ++gContextCounter;
    gen_ = gContext;
    const char* defines[kProgramCount] = {"", "#define LIT\n", "#define BEAM_LINE\n",
                                          "#define BEAM\n"};
    for (int i = 0; i < kProgramCount; ++i)
      if (!build(programs_[i], defines[i], error)) return false;

    glGenVertexArrays(1, &streamVao_);
    glGenBuffers(1, &streamVbo_);
    glGenBuffers(1, &streamIbo_);
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
    setLayout();
    glBindVertexArray(0);

    // Particles without a texture draw as soft round dots.
    const int n = 64;
    std::vector<uint8_t> dot(n * n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Pixel centres run from just above -1 to just below 1. Alpha is 1 - r squared: at x = y =
        // 31, r is about 0.022 and the byte is 244; from r = 1 out to the corners it is 0.
        float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        float r = std::sqrt(dx * dx + dy * dy);
        float a = clamp01(1 - r);
        dot[y * n + x] = static_cast<uint8_t>(std::lround(a * a * 255));
      }
    dot_ = Texture::fromPixels(n, n, TextureFormat::Alpha8, dot.data());
    dot_->setName("particle-dot");
    white_ = Texture::white();
    return true;
  }

  // dot_ goes before gContext is cleared, because its texture's destructor asks contextLive too.
  // gContext is left alone if a newer backend has taken it over. After a failed init some names
  // are still 0, which GL ignores.
  ~GlBackend() override {
    if (contextLive(gen_)) {
      for (auto& p : programs_) glDeleteProgram(p.id);
      glDeleteVertexArrays(1, &streamVao_);
      glDeleteBuffers(1, &streamVbo_);
      glDeleteBuffers(1, &streamIbo_);
    }
    dot_.reset();
    if (gContext == gen_) gContext = 0;
  }

  void draw(const RenderFrame& frame) override;
  bool readPixels(int w, int h, std::vector<uint8_t>& out) override;

 private:
  bool build(Program& p, const char* defines, std::string* error);
  GLuint compile(GLenum type, const char* defines, const char* body, std::string* error);
  static void setLayout();
  void useTexture(int unit, const Texture* t);
  void bindMesh(const Mesh& mesh);
  void apply(const DrawCall& c, const RenderFrame& f);

  bool gles_ = false;
  uint32_t gen_ = 0;
  Program programs_[kProgramCount];
  GLuint streamVao_ = 0, streamVbo_ = 0, streamIbo_ = 0;
  std::shared_ptr<Texture> dot_, white_;
  GlState state_;
};

// Returns 0 on failure, with the defines and the log in error. The header has to be the first
// string because #version must come before other code; GLES also needs a default float precision
// in fragment shaders.
GLuint GlBackend::compile(GLenum type, const char* defines, const char* body, std::string* error) {
  const char* header = gles_ ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
  const char* src[3] = {header, defines, body};
  GLuint s = glCreateShader(type);
  glShaderSource(s, 3, src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader compile: ") + defines + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

bool GlBackend::build(Program& p, const char* defines, std::string* error) {
  GLuint vs = compile(GL_VERTEX_SHADER, defines, kVertex, error);
  if (!vs) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, defines, kFragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, vs);
  glAttachShader(p.id, fs);
  glLinkProgram(p.id);
  // The linked program keeps its attached shaders alive; deleting them here only marks them to go
  // with it.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
    if (error) *error = std::string("shader link: ") + log;
    return false;
  }
  auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
  p.model = u("u_model");
  p.viewProj = u("u_viewProj");
  p.normalMatrix = u("u_normalMatrix");
  p.color = u("_Color");
  p.mainTex = u("_MainTex");
  p.mainTexST = u("_MainTex_ST");
  p.time = u("u_time");
  p.lightDir = u("u_lightDir");
  p.lightColor = u("u_lightColor");
  p.ambient = u("u_ambient");
  p.noise = u("_Noise");
  p.noiseST = u("_Noise_ST");
  p.scroll = u("_ScrollSpeed");
  p.start = u("_StartPoint");
  p.end = u("_EndPoint");
  p.distance = u("_Distance");
  p.scale = u("_Scale");
  p.dissolve = u("_Dissolve");
  p.width = u("_Width");
  // glUniform1i writes to the program in use. The samplers are set just this once: unit 0 for
  // _MainTex and unit 1 for _Noise, the units apply passes to useTexture.
  glUseProgram(p.id);
  if (p.mainTex >= 0) glUniform1i(p.mainTex, 0);
  if (p.noise >= 0) glUniform1i(p.noise, 1);
  return true;
}

// Needs the vertex array and its array buffer bound first, as GL records both. Position is at byte
// 0, normal at 12, uv at 24 and colour at 32, at the locations kVertex declares. The assert checks
// only the size, so reordering StreamVertex means changing the offsets here.
void GlBackend::setLayout() {
  const GLsizei stride = sizeof(StreamVertex);
  static_assert(sizeof(StreamVertex) == 12 * sizeof(float), "packed vertex");
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
}

// Null means white. With the same context and version it only binds; a new version puts new pixels
// under the same name; data from another context, or none, gets a new name and an upload.
void GlBackend::useTexture(int unit, const Texture* t) {
  if (!t) t = white_.get();
  auto* d = static_cast<GlTexture*>(t->backendData());
  glActiveTexture(GL_TEXTURE0 + unit);
  if (d && d->gen == gen_ && d->version == t->version()) {
    glBindTexture(GL_TEXTURE_2D, d->name);
    return;
  }
  if (!d || d->gen != gen_) {
    auto fresh = std::make_unique<GlTexture>();
    fresh->gen = gen_;
    glGenTextures(1, &fresh->name);
    d = fresh.get();
    t->setBackendData(std::move(fresh));
  }
  glBindTexture(GL_TEXTURE_2D, d->name);
  // Rows go bottom first, so uv (0, 0) is the picture's bottom-left corner.
  const int w = t->width(), h = t->height(), bpp = t->bytesPerPixel();
  std::vector<uint8_t> flipped(t->pixels().size());
  for (int y = 0; y < h; ++y)
    std::memcpy(&flipped[static_cast<size_t>(y) * w * bpp],
                &t->pixels()[static_cast<size_t>(h - 1 - y) * w * bpp],
                static_cast<size_t>(w) * bpp);
  // Rows are packed without padding; GL's default alignment of 4 would misread an Alpha8 picture
  // whose width is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (t->format() == TextureFormat::Alpha8) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, flipped.data());
    // Samples come back as (1, 1, 1, r): the one stored channel acts as the alpha of a white
    // picture, so the tint alone gives the colour.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  }
  // Only level 0 is uploaded, so a mipmap filter would leave the texture incomplete. Filter and
  // wrap are read only on upload, so a change shows once the version moves.
  const GLint filter = t->filter() == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
  const GLint wrap = t->wrap() == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  d->version = t->version();
}

void GlBackend::bindMesh(const Mesh& mesh) {
  auto* d = static_cast<GlMesh*>(mesh.backendData());
  if (!d || d->gen != gen_) {
    auto fresh = std::make_unique<GlMesh>();
    fresh->gen = gen_;
    glGenVertexArrays(1, &fresh->vao);
    glGenBuffers(1, &fresh->vbo);
    glGenBuffers(1, &fresh->ibo);
    glBindVertexArray(fresh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, fresh->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fresh->ibo);
    setLayout();
    d = fresh.get();
    mesh.setBackendData(std::move(fresh));
  } else {
    glBindVertexArray(d->vao);
  }
  // Recorded so that a stream call after this one knows it must bind its own array again.
  state_.vao = d->vao;
  if (d->version == mesh.version()) return;
  const auto& v = mesh.vertices();
  const auto& n = mesh.normals();
  const auto& uv = mesh.uvs();
  const auto& col = mesh.colors();
  // Interleaved into the stream's layout so that both kinds share setLayout and the shaders.
  // Missing normals, uvs and colours get defaults; lists that are present must be as long as the
  // vertices.
  std::vector<StreamVertex> data(v.size());
  for (size_t i = 0; i < v.size(); ++i)
    data[i] = {v[i], n.empty() ? Vec3{0, 0, -1} : n[i], uv.empty() ? Vec2{} : uv[i],
               col.empty() ? Color::white() : col[i]};
  glBindBuffer(GL_ARRAY_BUFFER, d->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(StreamVertex)),
               data.data(), GL_STATIC_DRAW);
  // This reaches the mesh's own index buffer because its vertex array is bound. The array buffer
  // binding is not part of that array, so it is bound by hand above.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)),
               mesh.indices().data(), GL_STATIC_DRAW);
  d->version = mesh.version();
}

// Inverse transpose of the upper 3x3, which keeps normals perpendicular under uneven scale: a
// scale of (2, 1, 1) becomes (0.5, 1, 1). The lit shader's normalize restores the length.
Mat4 normalMatrixOf(const Mat4& m) {
  Mat4 inv = m.inverse();
  Mat4 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.at(r, c) = inv.at(c, r);
  return out;
}

// Negative when the model mirrors: scale (-1, 1, 1) gives -1, while (-1, -1, 1) gives 1 and keeps
// the winding.
float det3(const Mat4& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// Sets program, state and uniforms for one call; draw binds the vertex array afterwards. Uniforms
// stay with their program and still hold the last call's values, so they are set again each time.
void GlBackend::apply(const DrawCall& c, const RenderFrame& f) {
  static const Material kUi("unlit/transparent");
  const Material& mat = c.material ? *c.material : kUi;
  const ShaderInfo& sh = mat.shader();
  const std::string& name = sh.name;
  // lit wins over the name, and a name that matches nothing here draws with the plain program.
  ProgramKind kind = sh.lit                ? kLit
                     : name == "beam"      ? kBeam
                     : name == "beam/line" ? kBeamLine
                                           : kUnlit;
  const Program& p = programs_[kind];
  if (state_.program != &p) {
    glUseProgram(p.id);
    state_.program = &p;
  }

  const BlendMode blend = c.screenSpace ? BlendMode::Alpha : sh.blend;
  if (blend != state_.blend) {
    // Blended draws don't write depth, so they can't hide each other. Alpha builds up coverage in
    // the target's alpha; the other mode adds colour and leaves the target's alpha as it was.
    if (blend == BlendMode::Opaque) {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    } else {
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      if (blend == BlendMode::Alpha)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    }
    state_.blend = blend;
  }
  const bool depth = !c.screenSpace;
  if (depth != state_.depthTest) {
    depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    state_.depthTest = depth;
  }
  // Stream triangles may face either way, so only meshes are culled.
  const bool cull = c.mesh && sh.cullBack && !c.screenSpace;
  if (cull != state_.cull) {
    cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    state_.cull = cull;
  }
  // A mirrored model turns its triangles over.
  const bool frontCw = !c.mesh || det3(c.model) >= 0;
  if (frontCw != state_.frontCw) {
    glFrontFace(frontCw ? GL_CW : GL_CCW);
    state_.frontCw = frontCw;
  }
  if (c.scissor != state_.scissor || (c.scissor && !(c.scissorRect == state_.scissorRect))) {
    if (c.scissor) {
      glEnable(GL_SCISSOR_TEST);
      const Rect& r = c.scissorRect;
      // Rounded outward so that partly covered pixels stay in: x 10.4 and width 5.2 give 10 to 16.
      // An inverted rectangle becomes size 0, as GL rejects negative sizes.
      GLint x0 = static_cast<GLint>(std::floor(r.x)), y0 = static_cast<GLint>(std::floor(r.y));
      GLint x1 = static_cast<GLint>(std::ceil(r.x + r.width));
      GLint y1 = static_cast<GLint>(std::ceil(r.y + r.height));
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    state_.scissor = c.scissor;
    state_.scissorRect = c.scissorRect;
  }

  if (c.screenSpace) {
    Mat4 ortho = Mat4::orthographic(0, f.size.x, 0, f.size.y, -1, 1);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, ortho.m);
  } else {
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, f.viewProjection.m);
  }
  const Mat4 model = c.mesh ? c.model : Mat4::identity();
  glUniformMatrix4fv(p.model, 1, GL_FALSE, model.m);
  if (p.normalMatrix >= 0) {
    Mat4 nm = c.mesh ? normalMatrixOf(model) : Mat4::identity();
    const float m3[9] = {nm.at(0, 0), nm.at(1, 0), nm.at(2, 0), nm.at(0, 1), nm.at(1, 1),
                         nm.at(2, 1), nm.at(0, 2), nm.at(1, 2), nm.at(2, 2)};
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, m3);
  }
  Color col = c.material ? mat.color() : Color::white();
  if (sh.unknown) col = {1, 0, 1, 1};
  glUniform4f(p.color, col.r, col.g, col.b, col.a);
  if (p.time >= 0) glUniform1f(p.time, static_cast<float>(f.time));

  // "_MainTex": the call's own texture (sprites, UI), else the material's, else white (or
  // the soft dot for particle shaders).
  const Texture* mainTex = c.texture;
  Vec4 st{1, 1, 0, 0};
  if (c.material) {
    auto t = mat.getTexture("_MainTex");
    if (!mainTex) mainTex = t.get();
    // Tiling and offset come from the material even when the call brings its own texture.
    Vec2 s = mat.getTextureScale("_MainTex"), o = mat.getTextureOffset("_MainTex");
    st = {s.x, s.y, o.x, o.y};
    if (!mainTex && name.rfind("particles/", 0) == 0) mainTex = dot_.get();
  }
  useTexture(0, mainTex);
  glUniform4f(p.mainTexST, st.x, st.y, st.z, st.w);
  if (p.noise >= 0) {
    auto nt = mat.getTexture("_Noise");
    useTexture(1, nt.get());
    Vec2 s = mat.getTextureScale("_Noise"), o = mat.getTextureOffset("_Noise");
    glUniform4f(p.noiseST, s.x, s.y, o.x, o.y);
    glUniform1f(p.scroll, mat.getFloat("_ScrollSpeed"));
  }
  if (kind == kLit) {
    glUniform3f(p.lightDir, f.lightDirection.x, f.lightDirection.y, f.lightDirection.z);
    glUniform3f(p.lightColor, f.lightColor.r, f.lightColor.g, f.lightColor.b);
    glUniform3f(p.ambient, f.ambient.r, f.ambient.g, f.ambient.b);
  }
  if (kind == kBeam) {
    Vec4 s = mat.getVector("_StartPoint"), e = mat.getVector("_EndPoint");
    glUniform4f(p.start, s.x, s.y, s.z, s.w);
    glUniform4f(p.end, e.x, e.y, e.z, e.w);
    glUniform1f(p.distance, mat.getFloat("_Distance"));
    glUniform1f(p.scale, mat.hasProperty("_Scale") ? mat.getFloat("_Scale") : 1.0f);
    glUniform1f(p.dissolve, mat.getFloat("_Dissolve"));
    glUniform1f(p.width, mat.hasProperty("_Width") ? mat.getFloat("_Width") : 0.25f);
  }
}

void GlBackend::draw(const RenderFrame& f) {
  const GLsizei w = static_cast<GLsizei>(f.size.x), h = static_cast<GLsizei>(f.size.y);
  glViewport(0, 0, w, h);
  // glClear obeys the scissor box and the depth mask, so both are reset before it; otherwise the
  // last frame's settings could leave old colour or depth behind. These settings must match
  // GlState's defaults.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  state_ = {};
  glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (!f.vertices.empty()) {
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.vertices.size() * sizeof(StreamVertex)),
                 f.vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(f.indices.size() * sizeof(uint32_t)), f.indices.data(),
                 GL_STREAM_DRAW);
    state_.vao = streamVao_;
  }
  for (const DrawCall& c : f.calls) {
    if (c.indexCount == 0) continue;
    if (!c.mesh && !f.hasCamera && !c.screenSpace) continue;
    apply(c, f);
    if (c.mesh) {
      bindMesh(*c.mesh);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT, nullptr);
    } else {
      if (state_.vao != streamVao_) {
        glBindVertexArray(streamVao_);
        state_.vao = streamVao_;
      }
      // The last argument is a byte offset into the bound index buffer: firstIndex 6 gives 24.
      glDrawElements(
          GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
          reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
    }
  }
  glBindVertexArray(0);
  state_.vao = 0;
}

// Reads RGBA from the lower-left corner and returns it top row first. False for an empty size or a
// GL error; errors of earlier calls are dropped first so they don't count against this read.
bool GlBackend::readPixels(int w, int h, std::vector<uint8_t>& out) {
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
  while (glGetError() != GL_NO_ERROR) {
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  out.resize(raw.size());
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) std::memcpy(&out[y * row], &raw[(h - 1 - y) * row], row);
  // The picture is what the player saw: opaque, whatever alpha blending left behind.
  for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  return glGetError() == GL_NO_ERROR;
}

}  // namespace

// Needs a current context. On failure it returns null with the reason in error, and the half-built
// backend's destructor frees what was made.
std::unique_ptr<RenderBackend> makeGlBackend(bool gles, std::string* error) {
  auto b = std::make_unique<GlBackend>();
  if (!b->init(gles, error)) return nullptr;
  return b;
}

}  // namespace eng
