/*
 * Turns an image's settings into quads and triangles in the element's own space. populateMesh()
 * sets the texture, gets the target rectangle from drawRect(), and hands both rectangles to the
 * builder for the current type. Positions and texture coordinates are cut by the same fractions,
 * so a partial fill reveals part of the picture instead of squeezing it. Radial fills are a fan of
 * triangles around the centre.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_mesh.h"

namespace eng {

namespace {
const EnumEntry<Image::Type> kTypes[] = {
    {"Simple", Image::Type::Simple},
    {"Sliced", Image::Type::Sliced},
    {"Filled", Image::Type::Filled},
};
const EnumEntry<Image::FillMethod> kMethods[] = {
    {"Horizontal", Image::FillMethod::Horizontal},
    {"Vertical", Image::FillMethod::Vertical},
    {"Radial360", Image::FillMethod::Radial360},
};
const EnumEntry<Image::FillOrigin> kOrigins[] = {
    {"Left", Image::FillOrigin::Left},
    {"Right", Image::FillOrigin::Right},
    {"Bottom", Image::FillOrigin::Bottom},
    {"Top", Image::FillOrigin::Top},
};

// A point of the element's rectangle given in 0..1 of it, and the matching texture point.
struct Mapper {
  // One pair of fractions drives both rectangles, so a point a quarter of the way across r samples
  // a quarter of the way across uv.
  Rect r, uv;
  Vec2 pos(float u, float v) const { return {r.x + r.width * u, r.y + r.height * v}; }
  Vec2 tex(float u, float v) const { return {uv.x + uv.width * u, uv.y + uv.height * v}; }
};
}  // namespace

void Image::describe(Fields<Image>& f) {
  f.base<Graphic>();
  f.field("sprite", &Image::sprite_);
  f.field("imageType", &Image::type_, kTypes);
  f.field("fillMethod", &Image::fillMethod_, kMethods);
  f.field("fillOrigin", &Image::fillOrigin_, kOrigins);
  f.field("fillClockwise", &Image::fillClockwise_);
  // Bound straight to the member, so a value written here does not pass through the clamp in
  // setFillAmount(); populateFilled() clamps again for that reason.
  f.field("fillAmount", &Image::fillAmount_);
  f.field("preserveAspect", &Image::preserveAspect_);
  f.method("setNativeSize", &Image::setNativeSize);
}

void Image::setSprite(std::shared_ptr<Sprite> s) {
  // The name must be read before the next line moves s away. Without a sprite the path becomes
  // empty along with the value.
  sprite_.path = s ? s->name() : std::string();
  sprite_.value = std::move(s);
}

void Image::setFillAmount(float v) {
  fillAmount_ = clamp01(v);
}

void Image::setNativeSize() {
  Sprite* s = sprite();
  if (!s) return;
  RectTransform& rt = rectTransform();
  // Bringing the anchors together first makes the size delta the whole size, not an addition to a
  // stretched span.
  rt.setAnchorMax(rt.anchorMin());
  rt.setSizeDelta(s->pixelSize());
}

// Fits the sprite's proportions by shrinking one side. Sliced images are left out because their
// borders are meant to stretch the middle. An empty sprite or rectangle returns unchanged, which
// also keeps the ratios from dividing by zero.
Rect Image::drawRect() const {
  Rect r = rectTransform().rect();
  Sprite* s = sprite();
  if (!preserveAspect_ || !s || type_ == Type::Sliced) return r;
  Vec2 size = s->pixelSize();
  if (size.x <= 0 || size.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  float spriteRatio = size.x / size.y;
  float rectRatio = r.width / r.height;
  Vec2 pivot = rectTransform().pivot();
  if (spriteRatio > rectRatio) {
    float h = r.width / spriteRatio;
    // The spare height is shared out by the pivot. A 200x100 sprite in a 100x100 rectangle gets h
    // = 50, and with pivot.y = 0.5 it moves up by 25, so the pivot point stays where it was.
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  } else {
    float w = r.height * spriteRatio;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  }
  return r;
}

void Image::populateMesh(UiMeshBuilder& mesh) {
  Sprite* s = sprite();
  // Set before the empty-rectangle return, so the builder has this image's texture, or null for
  // plain colour, even when no geometry follows.
  mesh.setTexture(s ? s->texture().get() : nullptr);
  Rect uv = s ? s->uvRect() : Rect{0, 0, 1, 1};
  Rect r = drawRect();
  if (r.width <= 0 || r.height <= 0) return;
  Color c = drawColor();
  switch (type_) {
    case Type::Simple:
      populateSimple(mesh, r, uv, c);
      break;
    case Type::Sliced:
      populateSliced(mesh, r, uv, c);
      break;
    case Type::Filled:
      populateFilled(mesh, r, uv, c);
      break;
  }
}

void Image::populateSimple(UiMeshBuilder& mesh, const Rect& r, const Rect& uv, Color c) {
  mesh.addQuad(r, uv, c);
}

void Image::populateSliced(UiMeshBuilder& mesh, const Rect& r, const Rect& uv, Color c) {
  Sprite* s = sprite();
  Vec4 b = s ? s->border() : Vec4{};  // left, bottom, right, top in pixels
  Vec2 px = s ? s->pixelSize() : Vec2{1, 1};
  // Without a sprite, a border or a usable pixel size there is nothing to slice, and the divisions
  // by px below would fail, so one quad is drawn.
  if (!s || (b.x <= 0 && b.y <= 0 && b.z <= 0 && b.w <= 0) || px.x <= 0 || px.y <= 0) {
    populateSimple(mesh, r, uv, c);
    return;
  }
  // Borders keep their size; when the rectangle is smaller than both borders they shrink
  // together so the corners meet.
  float l = b.x, rr = b.z, bo = b.y, t = b.w;
  // Borders of 30 and 30 in a width of 40 give k = 2/3, so each becomes 20 and the middle column
  // has no width. The vertical pair is scaled separately.
  if (l + rr > r.width && l + rr > 0) {
    float k = r.width / (l + rr);
    l *= k;
    rr *= k;
  }
  if (bo + t > r.height && bo + t > 0) {
    float k = r.height / (bo + t);
    bo *= k;
    t *= k;
  }
  float xs[4] = {r.x, r.x + l, r.x + r.width - rr, r.x + r.width};
  float ys[4] = {r.y, r.y + bo, r.y + r.height - t, r.y + r.height};
  // Texture cuts use the unshrunk borders: a left border of 16 in a 64 pixel sprite cuts at a
  // quarter of uv. Shrunken corners thus still show their whole art, only smaller.
  float us[4] = {uv.x, uv.x + uv.width * (b.x / px.x), uv.x + uv.width * (1 - b.z / px.x),
                 uv.x + uv.width};
  float vs[4] = {uv.y, uv.y + uv.height * (b.y / px.y), uv.y + uv.height * (1 - b.w / px.y),
                 uv.y + uv.height};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      // Drops cells with no area, which occur where a border is zero or the borders have met.
      if (cell.width <= 0 || cell.height <= 0) continue;
      mesh.addQuad(cell, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, c);
    }
}

void Image::populateFilled(UiMeshBuilder& mesh, const Rect& r, const Rect& uv, Color c) {
  float a = clamp01(fillAmount_);
  if (a <= 0) return;
  Mapper m{r, uv};
  if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (fillMethod_ == FillMethod::Horizontal) {
      // Right keeps the far part: an amount of 0.25 gives u from 0.75 to 1. Any other origin fills
      // from the left.
      if (fillOrigin_ == FillOrigin::Right)
        u0 = 1 - a;
      else
        u1 = a;
    } else {
      // Likewise, any origin but Top fills from the bottom, including the default Left.
      if (fillOrigin_ == FillOrigin::Top)
        v0 = 1 - a;
      else
        v1 = a;
    }
    Vec2 p0 = m.pos(u0, v0), p1 = m.pos(u1, v1);
    Vec2 t0 = m.tex(u0, v0), t1 = m.tex(u1, v1);
    mesh.addQuad({p0.x, p0.y, p1.x - p0.x, p1.y - p0.y}, {t0.x, t0.y, t1.x - t0.x, t1.y - t0.y}, c);
    return;
  }
  // A full circle covers the whole rectangle, so one quad replaces the fan.
  if (a >= 1) {
    mesh.addQuad(r, uv, c);
    return;
  }
  // Radial: a sector from the centre, starting at the origin edge's midpoint and sweeping
  // by 360 * amount, cut by the rectangle. Angles are taken in the unit square, so a corner
  // is always 45 degrees away from its edges' midpoints whatever the rectangle's proportions.
  float start = 0;
  switch (fillOrigin_) {
    case FillOrigin::Bottom:
      start = -kPi / 2;
      break;
    case FillOrigin::Right:
      start = 0;
      break;
    case FillOrigin::Top:
      start = kPi / 2;
      break;
    case FillOrigin::Left:
      start = kPi;
      break;
  }
  float sweep = 2 * kPi * a;
  float dir = fillClockwise_ ? -1.0f : 1.0f;
  auto boundary = [&](float ang) {
    float x = std::cos(ang), y = std::sin(ang);
    // Dividing by the larger component pushes the direction out to the square's edge: at 45
    // degrees both components are equal and the result is (1, 1). Sine and cosine are never both
    // zero, so k stays finite.
    float k = 1.0f / std::max(std::fabs(x), std::fabs(y));
    return Vec2{x * k, y * k};  // on the square [-1, 1]^2
  };
  struct Pt {
    float rel;
    Vec2 p;
  };
  std::vector<Pt> pts;
  pts.push_back({0, boundary(start)});
  const Vec2 corners[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (const Vec2& q : corners) {
    float ang = std::atan2(q.y, q.x);
    // rel is how far the sweep travels before it meets the corner. Adding two full turns keeps the
    // value positive before fmod. For Bottom and clockwise, the corner (-1, -1) lies at -135
    // degrees and the start at -90, so rel is 45 degrees.
    float rel = std::fmod(dir * (ang - start) + 4 * kPi, 2 * kPi);
    // The margins leave out a corner that coincides with the end of the sweep, as at an amount of
    // 0.125, where it would add a triangle without area.
    if (rel > 1e-6f && rel < sweep - 1e-6f) pts.push_back({rel, q});
  }
  pts.push_back({sweep, boundary(start + dir * sweep)});
  // Corners were added in a fixed order; the fan needs them in sweep order, with the start first
  // and the end last.
  std::sort(pts.begin(), pts.end(), [](const Pt& x, const Pt& y) { return x.rel < y.rel; });
  auto toUnit = [](Vec2 q) { return Vec2{(q.x + 1) * 0.5f, (q.y + 1) * 0.5f}; };
  Vec2 cp = m.pos(0.5f, 0.5f), ct = m.tex(0.5f, 0.5f);
  // Each neighbouring pair makes a triangle with the centre. Bottom, clockwise, at 0.25 has the
  // points (0, -1), (-1, -1) and (-1, 0), hence two triangles covering the lower left quarter.
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    Vec2 a0 = toUnit(pts[i].p), a1 = toUnit(pts[i + 1].p);
    // Wound clockwise (y up) like the batch's quads, whichever way the fill runs.
    Vec2 p[3] = {cp, m.pos(a0.x, a0.y), m.pos(a1.x, a1.y)};
    Vec2 t[3] = {ct, m.tex(a0.x, a0.y), m.tex(a1.x, a1.y)};
    if (!fillClockwise_) {
      std::swap(p[1], p[2]);
      std::swap(t[1], t[2]);
    }
    mesh.addTriangle(p, t, c);
  }
}

}  // namespace eng
