#include "sdk/slicer/mesh_cut.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace slicer {
namespace {

using eng::Vec2;
using eng::Vec3;

bool lexLess(Vec3 a, Vec3 b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One side's output: vertices taken from the source (or made on an edge) once each.
class SideBuilder {
 public:
  SideBuilder(const CpuMesh& src, CpuMesh& out) : src_(src), out_(out) {}

  uint32_t original(uint32_t i) {
    auto [it, fresh] = originals_.try_emplace(i, 0u);
    if (fresh) it->second = push(src_.vertices[i], normal(i), uv(i));
    return it->second;
  }
  uint32_t onEdge(uint32_t a, uint32_t b, const std::vector<float>& d) {
    // The same point from both triangles of an edge, and from seam copies of its ends:
    // computed from the ends in a fixed order of their positions.
    if (lexLess(src_.vertices[b], src_.vertices[a]) ||
        (src_.vertices[a] == src_.vertices[b] && b < a))
      std::swap(a, b);
    auto [it, fresh] = edges_.try_emplace({a, b}, 0u);
    if (fresh) {
      float t = d[a] / (d[a] - d[b]);
      t = std::clamp(t, 0.0f, 1.0f);
      Vec3 p = eng::lerp(src_.vertices[a], src_.vertices[b], t);
      Vec3 n = eng::lerp(normal(a), normal(b), t).normalized();
      Vec2 u = uv(a) + (uv(b) - uv(a)) * t;
      it->second = push(p, n, u);
    }
    return it->second;
  }
  void triangle(uint32_t a, uint32_t b, uint32_t c) {
    Vec3 pa = out_.vertices[a], pb = out_.vertices[b], pc = out_.vertices[c];
    if (a == b || b == c || a == c) return;
    if (eng::cross(pb - pa, pc - pa).sqrLength() <= 1e-20f) return;
    out_.indices.insert(out_.indices.end(), {a, b, c});
  }

 private:
  Vec3 normal(uint32_t i) const { return src_.normals.empty() ? Vec3{} : src_.normals[i]; }
  Vec2 uv(uint32_t i) const { return src_.uvs.empty() ? Vec2{} : src_.uvs[i]; }
  uint32_t push(Vec3 p, Vec3 n, Vec2 u) {
    out_.vertices.push_back(p);
    if (!src_.normals.empty()) out_.normals.push_back(n);
    if (!src_.uvs.empty()) out_.uvs.push_back(u);
    return static_cast<uint32_t>(out_.vertices.size() - 1);
  }
  const CpuMesh& src_;
  CpuMesh& out_;
  std::map<uint32_t, uint32_t> originals_;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> edges_;
};

// Points of the cross-section, welded within a tolerance, and its segments.
struct Section {
  float weld = 1e-5f;
  std::vector<Vec3> points;
  std::vector<std::pair<int, int>> segments;

  int point(Vec3 p) {
    for (size_t i = 0; i < points.size(); ++i)
      if ((points[i] - p).sqrLength() <= weld * weld) return static_cast<int>(i);
    points.push_back(p);
    return static_cast<int>(points.size() - 1);
  }
  void segment(Vec3 a, Vec3 b) {
    int i = point(a), j = point(b);
    if (i != j) segments.emplace_back(std::min(i, j), std::max(i, j));
  }
};

// Closed loops of the section; chains that do not close are left out.
std::vector<std::vector<int>> loops(const Section& s) {
  // A segment met twice is an edge lying in the plane between two faces on one side: not
  // part of the cross-section.
  std::map<std::pair<int, int>, int> count;
  for (auto& seg : s.segments) ++count[seg];
  std::vector<std::vector<int>> adj(s.points.size());
  for (auto& [seg, n] : count)
    if (n % 2 == 1) {
      adj[seg.first].push_back(seg.second);
      adj[seg.second].push_back(seg.first);
    }
  std::vector<std::vector<int>> out;
  std::vector<bool> used(s.points.size(), false);
  for (size_t start = 0; start < adj.size(); ++start) {
    if (used[start] || adj[start].size() != 2) continue;
    std::vector<int> loop{static_cast<int>(start)};
    used[start] = true;
    int prev = static_cast<int>(start), cur = adj[start][0];
    bool closed = false;
    while (true) {
      if (cur == static_cast<int>(start)) {
        closed = true;
        break;
      }
      if (used[cur] || adj[cur].size() != 2) break;
      used[cur] = true;
      loop.push_back(cur);
      int next = adj[cur][0] == prev ? adj[cur][1] : adj[cur][0];
      prev = cur;
      cur = next;
    }
    if (closed && loop.size() >= 3) out.push_back(std::move(loop));
  }
  return out;
}

double area2(const std::vector<Vec2>& p, const std::vector<int>& idx) {
  double a = 0;
  for (size_t i = 0; i < idx.size(); ++i) {
    Vec2 u = p[idx[i]], v = p[idx[(i + 1) % idx.size()]];
    a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
  }
  return a;
}

double cross2(Vec2 a, Vec2 b, Vec2 c) {
  return static_cast<double>(b.x - a.x) * (c.y - a.y) -
         static_cast<double>(b.y - a.y) * (c.x - a.x);
}

// Inside or within a hair of the boundary: a point in line with an ear's new edge blocks it,
// or it would be left out of the cap and open a crack.
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  auto side = [](Vec2 u, Vec2 v, Vec2 q) {
    return cross2(u, v, q) >= -1e-6 * (v - u).length() * ((q - u).length() + 1e-12);
  };
  return side(a, b, p) && side(b, c, p) && side(c, a, p);
}

// Ear clipping of one simple polygon, counter-clockwise in 2D; triangles as point indices.
// Points in line with their neighbours stay (the sides' edges meet there) but are never
// ears themselves.
void earClip(const std::vector<Vec2>& p, std::vector<int> poly, std::vector<int>& tris) {
  if (area2(p, poly) < 0) std::reverse(poly.begin(), poly.end());
  while (poly.size() >= 3) {
    if (std::fabs(area2(p, poly)) <= 1e-14) return;  // what is left is a line
    bool clipped = false;
    for (size_t i = 0; i < poly.size() && !clipped; ++i) {
      size_t ia = (i + poly.size() - 1) % poly.size(), ic = (i + 1) % poly.size();
      int a = poly[ia], b = poly[i], c = poly[ic];
      double turn = cross2(p[a], p[b], p[c]);
      double scale = (p[b] - p[a]).length() * (p[c] - p[b]).length();
      if (turn <= 1e-6 * scale) continue;
      bool blocked = false;
      for (int q : poly)
        if (q != a && q != b && q != c && inTriangle(p[q], p[a], p[b], p[c])) {
          blocked = true;
          break;
        }
      if (blocked) continue;
      tris.insert(tris.end(), {a, b, c});
      poly.erase(poly.begin() + static_cast<long>(i));
      clipped = true;
    }
    if (!clipped) return;  // not simple: what is left stays open rather than folding over
  }
}

void buildCap(const Section& s, Vec3 n, CpuMesh& below, CpuMesh& above, bool withNormals,
              bool withUvs) {
  auto ls = loops(s);
  if (ls.empty()) return;
  Vec3 u = std::fabs(n.x) < 0.9f ? eng::cross(n, {1, 0, 0}) : eng::cross(n, {0, 1, 0});
  u = u.normalized();
  Vec3 v = eng::cross(n, u).normalized();
  std::vector<Vec2> flat(s.points.size());
  for (size_t i = 0; i < s.points.size(); ++i)
    flat[i] = {eng::dot(s.points[i], u), eng::dot(s.points[i], v)};
  std::vector<int> tris;
  for (auto& l : ls) earClip(flat, l, tris);
  if (tris.empty()) return;

  for (int side = 0; side < 2; ++side) {
    CpuMesh& cap = side == 0 ? below : above;
    Vec3 outward = side == 0 ? n : -n;
    cap.vertices = s.points;
    if (withNormals) cap.normals.assign(s.points.size(), outward);
    if (withUvs) cap.uvs = flat;
    // Ears are counter-clockwise in (u, v): one decision per side turns them all outward.
    const bool flip = eng::dot(eng::cross(u, v), outward) < 0;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
      uint32_t a = static_cast<uint32_t>(tris[t]), b = static_cast<uint32_t>(tris[t + 1]),
               c = static_cast<uint32_t>(tris[t + 2]);
      if (eng::cross(s.points[b] - s.points[a], s.points[c] - s.points[a]).sqrLength() <= 1e-20f)
        continue;
      if (flip) std::swap(b, c);
      cap.indices.insert(cap.indices.end(), {a, b, c});
    }
  }
}

}  // namespace

MeshCut cutMesh(const CpuMesh& mesh, Vec3 planePoint, Vec3 planeNormal) {
  MeshCut out;
  Vec3 n = planeNormal.normalized();
  const size_t nv = mesh.vertices.size();
  float size = 0;
  for (const Vec3& p : mesh.vertices)
    if (finite(p)) size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  const float eps = std::max(size, 1e-3f) * 1e-5f;

  std::vector<float> d(nv);
  std::vector<int> s(nv);
  bool anyAbove = false, anyBelow = false;
  for (size_t i = 0; i < nv; ++i) {
    d[i] = finite(mesh.vertices[i]) ? eng::dot(mesh.vertices[i] - planePoint, n) : 0.0f;
    s[i] = d[i] > eps ? 1 : (d[i] < -eps ? -1 : 0);
    if (s[i] == 0) d[i] = 0;
  }
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    for (int k = 0; k < 3; ++k) {
      uint32_t i = mesh.indices[t + k];
      if (i >= nv) continue;
      anyAbove |= s[i] > 0;
      anyBelow |= s[i] < 0;
    }
  const bool zeroNormal = n.sqrLength() == 0;
  if (zeroNormal || !anyAbove || !anyBelow) {
    CpuMesh& whole = (zeroNormal || !anyAbove) ? out.below : out.above;
    SideBuilder b(mesh, whole);
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
      uint32_t a = mesh.indices[t], bb = mesh.indices[t + 1], c = mesh.indices[t + 2];
      if (a >= nv || bb >= nv || c >= nv) continue;
      b.triangle(b.original(a), b.original(bb), b.original(c));
    }
    return out;
  }
  out.crossed = true;

  SideBuilder below(mesh, out.below), above(mesh, out.above);
  Section section;
  section.weld = eps * 10;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    uint32_t tri[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
    if (tri[0] >= nv || tri[1] >= nv || tri[2] >= nv) continue;
    int pos = 0, neg = 0;
    for (uint32_t i : tri) pos += s[i] > 0, neg += s[i] < 0;

    if (pos == 0 && neg == 0) {
      // Lying in the plane: it closes the side its front faces away from.
      Vec3 f = eng::cross(mesh.vertices[tri[1]] - mesh.vertices[tri[0]],
                          mesh.vertices[tri[2]] - mesh.vertices[tri[0]]);
      SideBuilder& b = eng::dot(f, n) >= 0 ? below : above;
      b.triangle(b.original(tri[0]), b.original(tri[1]), b.original(tri[2]));
      continue;
    }

    // Clip against each side; on-plane vertices go to both.
    for (int side : {-1, 1}) {
      if ((side > 0 ? pos : neg) == 0) continue;
      SideBuilder& b = side > 0 ? above : below;
      uint32_t poly[4];
      int count = 0;
      for (int k = 0; k < 3; ++k) {
        uint32_t a = tri[k], c = tri[(k + 1) % 3];
        if (s[a] * side >= 0) poly[count++] = b.original(a);
        if (s[a] * s[c] < 0) poly[count++] = b.onEdge(a, c, d);
      }
      for (int k = 1; k + 1 < count; ++k) b.triangle(poly[0], poly[k], poly[k + 1]);
    }

    // The triangle's trace in the plane: its on-plane vertices and crossing points.
    Vec3 pts[3];
    int np = 0;
    bool edgeInPlane = false;
    for (int k = 0; k < 3; ++k) {
      uint32_t a = tri[k], c = tri[(k + 1) % 3];
      if (s[a] == 0) pts[np++] = mesh.vertices[a];
      if (s[a] * s[c] < 0 && np < 3) {
        uint32_t lo = a, hi = c;
        if (lexLess(mesh.vertices[hi], mesh.vertices[lo])) std::swap(lo, hi);
        float tt = std::clamp(d[lo] / (d[lo] - d[hi]), 0.0f, 1.0f);
        pts[np++] = eng::lerp(mesh.vertices[lo], mesh.vertices[hi], tt);
      }
      if (s[a] == 0 && s[c] == 0) edgeInPlane = true;
    }
    if (np != 2) continue;
    // An edge lying in the plane is shared with a neighbour: taken from the lower one only.
    if (edgeInPlane && pos > 0) continue;
    section.segment(pts[0], pts[1]);
  }
  buildCap(section, n, out.capBelow, out.capAbove, !mesh.normals.empty(), !mesh.uvs.empty());
  return out;
}

double signedVolume(const CpuMesh& mesh) {
  double v = 0;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    Vec3 a = mesh.vertices[mesh.indices[t]], b = mesh.vertices[mesh.indices[t + 1]],
         c = mesh.vertices[mesh.indices[t + 2]];
    v += static_cast<double>(eng::dot(a, eng::cross(b, c)));
  }
  return v / 6.0;
}

}  // namespace slicer
