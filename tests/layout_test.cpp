// Every control of both scenes is a comfortable touch target and lies on the canvas.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "game/scenes.h"

namespace {

TEST(Layout, EveryButtonIsAtLeast64UnitsAndOnTheCanvas) {
  hw::MemoryPreferenceStore store;
  hw::Engine engine(store);
  game::registerScenes(engine);
  for (int scene : {game::kTitleScene, game::kMainScene}) {
    engine.loadScene(scene);
    int buttons = 0;
    engine.scene()->root().visit([&](hw::SceneObject& o) {
      // Backdrops carry a button with no action only to take the clicks they cover.
      if (!o.button() || o.button()->actions().empty()) return;
      ++buttons;
      const hw::Vec3 at = o.worldPosition(), scale = o.worldScale();
      const float w = std::abs(o.size.x * scale.x), h = std::abs(o.size.y * scale.y);
      EXPECT_GE(w, 64) << o.name() << " in scene " << scene;
      EXPECT_GE(h, 64) << o.name() << " in scene " << scene;
      EXPECT_GE(at.x - w / 2, 0) << o.name();
      EXPECT_LE(at.x + w / 2, hw::kCanvasWidth) << o.name();
      EXPECT_GE(at.y - h / 2, 0) << o.name();
      EXPECT_LE(at.y + h / 2, hw::kCanvasHeight) << o.name();
    });
    EXPECT_GT(buttons, 2) << "scene " << scene;
  }
}

}  // namespace
