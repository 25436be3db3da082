/*
 * Buffers the page's pointer events and hands them to the replay writer once per frame, while the
 * writer and the trace also listen to the engine.
 */
#include "platform/web/page_record.h"

#include "game/services/Data.h"

namespace hw::web {

PageRecord::PageRecord(Engine& engine, uint32_t seed, bool developer, int firstScene)
    : engine_(engine) {
  writer_.begin(engine.store(), game::Data::keys(), seed, developer, firstScene);
  engine_.addEventSink(&traceSink_);
  engine_.addEventSink(&writer_);
}

PageRecord::~PageRecord() {
  // Both sinks are members, so the engine must let go of them before they are destroyed.
  engine_.removeEventSink(&writer_);
  engine_.removeEventSink(&traceSink_);
}

void PageRecord::click(const SceneObject& button) {
  if (engine_.scene()) writer_.click(engine_.scene()->root(), button);
}

void PageRecord::frame(double seconds) {
  writer_.frame(events_, seconds, engine_.view());
  events_.clear();
}

}  // namespace hw::web
