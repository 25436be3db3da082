/*
 * Feeds one play to two optional sinks, a replayable record and a trace, each made only if its
 * file was opened. The calls run open, attach, then frame and back during play, then finish;
 * `engine_` is set from attach to finish. Input reaches the record through frame, back and the
 * callbacks from keys, while the engine sends its events to both sinks.
 */
#include "app/play_record.h"

#include <cstring>
#include <utility>

#include "app/output_paths.h"
#include "game/services/Data.h"

namespace app {

// finish clears `engine_`, so the sinks are not removed twice; if it has not run, the engine must
// still be alive here.
PlayRecord::~PlayRecord() {
  if (!engine_) return;
  if (record_) engine_->removeEventSink(record_.get());
  if (trace_) engine_->removeEventSink(trace_.get());
}

bool PlayRecord::open(const std::string& recordPath, const std::string& tracePath,
                      std::string& error) {
  auto openOne = [&error](std::ofstream& file, const std::string& path) {
    if (path.empty()) return true;
    file.open(path, std::ios::out | std::ios::trunc);
    if (!file) error = "cannot write " + path + ": " + std::strerror(errno);
    return static_cast<bool>(file);
  };
  if (!openOne(recordFile_, recordPath) || !openOne(traceFile_, tracePath)) return false;
  recordPath_ = recordPath;
  tracePath_ = tracePath;
  if (recordFile_.is_open()) record_ = std::make_unique<headless::ReplayWriter>(recordFile_);
  if (traceFile_.is_open()) trace_ = std::make_unique<headless::TraceSink>(traceFile_);
  return true;
}

void PlayRecord::attach(game::Session& session, uint32_t seed, bool developer, int firstScene) {
  engine_ = &session.engine();
  if (trace_) engine_->addEventSink(trace_.get());
  if (!record_) return;
  // Written before the sink is added, so the record's start precedes any event.
  record_->begin(engine_->store(), game::Data::keys(), seed, developer, firstScene);
  engine_->addEventSink(record_.get());
}

void PlayRecord::frame(const std::vector<hw::PointerEvent>& events, double seconds) {
  if (record_) record_->frame(events, seconds, engine_->view());
}

void PlayRecord::back() {
  if (record_) record_->back();
}

bool PlayRecord::finish(std::string& error) {
  if (engine_) {
    if (record_) engine_->removeEventSink(record_.get());
    if (trace_) engine_->removeEventSink(trace_.get());
    engine_ = nullptr;
  }
  bool whole = true;
  if (recordFile_.is_open())
    whole = finishOutput(recordFile_, "the record to " + recordPath_, error);
  // The trace is finished even when the record failed; if both fail, `error` keeps the trace's
  // reason.
  if (traceFile_.is_open() && !finishOutput(traceFile_, "the trace to " + tracePath_, error))
    whole = false;
  return whole;
}

game::access::PressSink PlayRecord::keys() {
  game::access::PressSink sink;
  sink.click = [this](const hw::SceneObject& button) {
    if (record_ && engine_->scene()) record_->click(engine_->scene()->root(), button);
  };
  sink.pointer = [this](const hw::PointerEvent& event) {
    if (record_) record_->pointer(event);
  };
  return sink;
}

}  // namespace app
