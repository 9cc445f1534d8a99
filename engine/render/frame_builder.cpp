// Renderer::buildFrame: the traversal, sorting and batching every backend shares.
#include <algorithm>

#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"

namespace eng {

namespace {

struct SortItem {
  SortKey key;
  DrawRecord record;
};

}  // namespace

void Renderer::buildFrame(Engine& engine, RenderFrame& frame) {
  (void)engine;
  frame.size = screenSize();
  ui_.clear();
  for (UiDrawSource* s : uiSources_) s->submitUi(ui_);

  std::vector<SortItem> items;
  uint64_t submission = 0;
  for (size_t i = 0; i < ui_.lists().size(); ++i) {
    const UiDrawList& l = ui_.lists()[i];
    SortItem it;
    it.key = {l.sortingLayer, l.sortingOrder, submission++};
    it.record.kind = DrawRecord::Kind::Canvas;
    it.record.key = it.key;
    it.record.uiList = static_cast<int>(i);
    items.push_back(it);
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const SortItem& a, const SortItem& b) { return a.key < b.key; });
  for (const SortItem& it : items) {
    records_.push_back(it.record);
    const UiDrawList& l = ui_.lists()[static_cast<size_t>(it.record.uiList)];
    stats_.uiQuads += static_cast<int>(l.quads.size());
  }
  stats_.sortableItems = static_cast<int>(items.size());
}

}  // namespace eng
