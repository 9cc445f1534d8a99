/*
 * Collects one frame's UI geometry: beginCanvas opens a list, add appends to the newest one, and
 * clear drops the lists so that the next frame starts empty.
 */
#include "engine/render/ui_batch.h"

namespace eng {

UiQuad UiQuad::rect(const Rect& s, Color color, const Texture* texture, const Rect& uv) {
  UiQuad q;
  q.v[0] = {{s.x, s.y}, {uv.x, uv.y}, color};
  q.v[1] = {{s.x, s.y + s.height}, {uv.x, uv.y + uv.height}, color};
  q.v[2] = {{s.x + s.width, s.y + s.height}, {uv.x + uv.width, uv.y + uv.height}, color};
  q.v[3] = {{s.x + s.width, s.y}, {uv.x + uv.width, uv.y}, color};
  q.texture = texture;
  return q;
}

UiDrawList& UiBatch::beginCanvas(int sortingLayer, int sortingOrder) {
  // The returned reference holds until the next beginCanvas or clear, since growing lists_ may
  // move its elements.
  UiDrawList& l = lists_.emplace_back();
  l.sortingLayer = sortingLayer;
  l.sortingOrder = sortingOrder;
  return l;
}

void UiBatch::add(const UiQuad& quad) {
  if (lists_.empty()) beginCanvas(0, 0);
  lists_.back().quads.push_back(quad);
}

size_t UiBatch::quadCount() const {
  size_t n = 0;
  for (const auto& l : lists_) n += l.quads.size();
  return n;
}

void UiBatch::clear() {
  lists_.clear();
}

}  // namespace eng
