/*
 * Lays out the UI tree, then has each visible graphic add its geometry to its canvas's draw list
 * in tree order.
 */
#include "engine/ui/ui_draw.h"

#include "engine/core/engine.h"
#include "engine/render/ui_batch.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_mesh.h"
#include "engine/ui/ui_tree.h"

namespace eng {

void buildUiBatch(Engine& engine, UiBatch& batch) {
  UiTree tree = collectUi(engine, true);
  for (const UiCanvasEntry& c : tree.canvases) {
    // World-space canvases add no quads here.
    if (c.canvas->renderMode() == CanvasRenderMode::WorldSpace) continue;
    UiDrawList& list = batch.beginCanvas(c.sortingLayer, c.sortingOrder);
    UiMeshBuilder mesh(list);
    for (const UiGraphicEntry& g : c.graphics) {
      if (!g.visible) continue;
      // Fully clipped away: nothing of it can show.
      if (g.clipped && (g.clip.width <= 0 || g.clip.height <= 0)) continue;
      // Must precede populateMesh: it sets the matrix and clip stamped on the graphic's quads and
      // drops the previous graphic's texture.
      mesh.begin(g.graphic->transform().localToWorld(), g.clipped, g.clip);
      g.graphic->populateMesh(mesh);
    }
  }
}

}  // namespace eng
