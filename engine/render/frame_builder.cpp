// Renderer::buildFrame: the traversal, sorting and batching every backend shares.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/draw_sink.h"
#include "engine/render/mesh.h"
#include "engine/render/render_component.h"
#include "engine/render/renderer.h"

namespace eng {

// Grows the frame's vertex list and returns the first new slot. The pointer holds only until the
// list grows again, so fill these vertices before adding more, and read vertexBase() before this
// call.
StreamVertex* DrawSink::addVertices(size_t count) {
  size_t old = frame_.vertices.size();
  frame_.vertices.resize(old + count);
  return frame_.vertices.data() + old;
}

// Opaque calls go straight to their list, with no record or submission number. A sorted call
// becomes an item that finds its call again through firstCall, so sorting never has to move
// sortedCalls.
void DrawSink::add(const DrawCall& call, const RenderComponent& r, DrawRecord::Kind kind,
                   bool sortedPass) {
  if (!sortedPass) {
    opaque.push_back(call);
    return;
  }
  Sorted s;
  // The running number breaks ties: two sprites on layer 0, order 5 might get 7 and 8, and keep
  // the order they were collected in.
  s.key = {r.sortingLayerValue(), r.sortingOrder(), submission_++};
  s.record = {kind, s.key, &r.gameObject(), -1};
  s.firstCall = static_cast<uint32_t>(sortedCalls.size());
  s.callCount = 1;
  sortedCalls.push_back(call);
  sorted.push_back(s);
}

// The call keeps bare pointers to the mesh and material, so both must live until the backend has
// drawn the frame.
void DrawSink::drawMesh(const Mesh& mesh, const Mat4& model, const Material& material,
                        const RenderComponent& r, DrawRecord::Kind kind) {
  DrawCall c;
  c.mesh = &mesh;
  c.model = model;
  c.indexCount = static_cast<uint32_t>(mesh.indices().size());
  c.material = &material;
  add(c, r, kind, material.sorted());
}

// Turns the indices added since streamStart_ into one call. With streamStart_ at 12 and 30 indices
// in the frame, it draws 18 from index 12, six triangles. If none were added, there is no call and
// the particles aren't counted.
void DrawSink::drawStream(const Material& material, const RenderComponent& r, DrawRecord::Kind kind,
                          int particleCount, const Texture* texture) {
  const uint32_t end = static_cast<uint32_t>(frame_.indices.size());
  if (end <= streamStart_) return;
  DrawCall c;
  c.firstIndex = streamStart_;
  c.indexCount = end - streamStart_;
  c.material = &material;
  c.texture = texture;
  particles += particleCount;
  add(c, r, kind, true);
  streamStart_ = end;
}

namespace {

// The clip rectangle counts only when clipping is on, so differing rectangles on unclipped quads
// don't split a run.
bool sameBatch(const UiQuad& a, const UiQuad& b) {
  if (a.texture != b.texture || a.clipped != b.clipped) return false;
  return !a.clipped || a.clip == b.clip;
}

// Adds a canvas's quads to the stream, one draw call per run of quads that share texture
// and clip.
void addCanvas(RenderFrame& frame, const UiDrawList& list, std::vector<DrawCall>& calls) {
  const auto& quads = list.quads;
  size_t i = 0;
  while (i < quads.size()) {
    // Only neighbours merge, which keeps the quads' painting order: textures A, A, B, A give three
    // calls, not two.
    size_t j = i + 1;
    while (j < quads.size() && sameBatch(quads[i], quads[j])) ++j;
    DrawCall c;
    c.screenSpace = true;
    c.texture = quads[i].texture;
    c.scissor = quads[i].clipped;
    c.scissorRect = quads[i].clip;
    c.firstIndex = static_cast<uint32_t>(frame.indices.size());
    for (size_t k = i; k < j; ++k) {
      const uint32_t base = static_cast<uint32_t>(frame.vertices.size());
      for (const UiVertex& v : quads[k].v)
        frame.vertices.push_back({{v.position.x, v.position.y, 0}, {0, 0, -1}, v.uv, v.color});
      frame.indices.insert(frame.indices.end(),
                           {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    c.indexCount = static_cast<uint32_t>(frame.indices.size()) - c.firstIndex;
    calls.push_back(c);
    i = j;
  }
}

}  // namespace

void Renderer::buildFrame(Engine& engine, RenderFrame& frame) {
  frame.size = screenSize();
  frame.ambient = ambient_;
  if (!sink_) sink_ = std::make_unique<DrawSink>(frame);
  DrawSink& sink = *sink_;
  sink.reset();
  sink.time = engine.time().time();
  frame.time = sink.time;
  sink.realTime = engine.time().realtimeSinceStartup();

  if (Camera* cam = Camera::main(engine)) {
    frame.hasCamera = true;
    stats_.cameraFound = true;
    frame.clearColor = cam->backgroundColor;
    frame.view = cam->viewMatrix();
    frame.projection = cam->projectionMatrix();
    frame.viewProjection = frame.projection * frame.view;
    const Transform& ct = cam->transform();
    frame.cameraPosition = ct.position();
    sink.cameraPosition = frame.cameraPosition;
    sink.cameraForward = ct.forward();
    sink.cameraRight = ct.right();
    sink.cameraUp = ct.up();

    frame.lightDirection = Vec3{0.3f, -0.8f, 0.5f}.normalized();
    frame.lightColor = Color::white();
    for (Light* l : engine.findObjectsOfType<Light>()) {
      if (!l->enabled()) continue;
      frame.lightDirection = l->transform().forward();
      frame.lightColor = {l->color.r * l->intensity, l->color.g * l->intensity,
                          l->color.b * l->intensity, 1};
      break;
    }

    const uint32_t mask = static_cast<uint32_t>(cam->cullingMask);
    for (RenderComponent* r : engine.findObjectsOfType<RenderComponent>()) {
      if (!r->enabled()) continue;
      const int layer = r->gameObject().layer();
      if (layer >= 0 && layer < 32 && !((mask >> layer) & 1u)) continue;
      r->collect(sink);
    }
  }

  // The UI after the scene, so at equal layer and order a canvas draws over world effects.
  ui_.clear();
  for (UiDrawSource* s : uiSources_) s->submitUi(ui_);
  for (size_t i = 0; i < ui_.lists().size(); ++i) {
    const UiDrawList& l = ui_.lists()[i];
    if (l.quads.empty()) continue;
    DrawSink::Sorted s;
    s.key = {l.sortingLayer, l.sortingOrder, sink.submission_++};
    s.record = {DrawRecord::Kind::Canvas, s.key, nullptr, static_cast<int>(i)};
    s.firstCall = static_cast<uint32_t>(sink.sortedCalls.size());
    addCanvas(frame, l, sink.sortedCalls);
    s.callCount = static_cast<uint32_t>(sink.sortedCalls.size()) - s.firstCall;
    sink.sorted.push_back(s);
    stats_.uiQuads += static_cast<int>(l.quads.size());
  }

  // Opaque draws grouped by material (fewer state changes), the groups in the order their
  // materials first come in the scene: ordered by address, surfaces that meet at equal depth
  // drew one way or the other as the heap fell, and screenshots of one run differed from the
  // next. The rest in sorting order.
  {
    // A scene has a few dozen materials: a list beats a hash map here.
    std::vector<const Material*> seen;
    std::vector<std::pair<uint32_t, uint32_t>> keys;  // (group, draw)
    keys.reserve(sink.opaque.size());
    for (uint32_t i = 0; i < sink.opaque.size(); ++i) {
      const Material* m = sink.opaque[i].material;
      auto it = std::find(seen.begin(), seen.end(), m);
      if (it == seen.end()) it = seen.insert(seen.end(), m);
      keys.emplace_back(static_cast<uint32_t>(it - seen.begin()), i);
    }
    std::sort(keys.begin(), keys.end());
    frame.calls.reserve(sink.opaque.size() + sink.sortedCalls.size());
    for (const auto& k : keys) frame.calls.push_back(sink.opaque[k.second]);
  }
  std::sort(sink.sorted.begin(), sink.sorted.end(),
            [](const DrawSink::Sorted& a, const DrawSink::Sorted& b) { return a.key < b.key; });

  for (const DrawSink::Sorted& s : sink.sorted) {
    records_.push_back(s.record);
    frame.calls.insert(frame.calls.end(), sink.sortedCalls.begin() + s.firstCall,
                       sink.sortedCalls.begin() + s.firstCall + s.callCount);
  }
  stats_.opaqueDraws = static_cast<int>(sink.opaque.size());
  stats_.sortableItems = static_cast<int>(sink.sorted.size());
  stats_.drawCalls = static_cast<int>(frame.calls.size());
  stats_.particles = sink.particles;
  for (const DrawCall& c : frame.calls) stats_.triangles += c.indexCount / 3;
}

}  // namespace eng
