// Rewarded-video adverts: is a placement ready, and show it with a callback for the result.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace hw {

enum class AdvertResult { Finished, Skipped, Failed };
std::string_view toString(AdvertResult r);

class AdvertService {
 public:
  using Done = std::function<void(AdvertResult)>;
  virtual ~AdvertService() = default;
  virtual bool isReady(std::string_view placement) = 0;
  // Calls `done` once, later, on the main loop.
  virtual void show(std::string_view placement, Done done) = 0;
  // Called by the engine once a frame, before anything else of the frame.
  virtual void update() {}
};

// A local stand-in: readiness and result are set by hand; the result arrives in the frame after
// the advert was shown.
class LocalAdvert : public AdvertService {
 public:
  void setReady(bool ready) { ready_ = ready; }
  void setResult(AdvertResult result) { result_ = result; }
  bool showing() const { return static_cast<bool>(pending_); }

  bool isReady(std::string_view) override { return ready_; }
  void show(std::string_view, Done done) override { pending_ = std::move(done); }
  void update() override {
    if (!pending_) return;
    Done done = std::move(pending_);
    pending_ = nullptr;
    done(result_);
  }

 private:
  bool ready_ = true;
  AdvertResult result_ = AdvertResult::Finished;
  Done pending_;
};

}  // namespace hw
