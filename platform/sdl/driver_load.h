// The system's graphics driver, loaded ahead on a thread of its own.
#pragma once

#include <thread>

namespace hw::sdl {

// Where the drawing is done in software, loading the graphics driver is most of what making a
// renderer costs (its code generator alone is tens of megabytes to link): this loads it on a
// thread while the window system starts, so that the renderer finds it loaded. The program's
// loader lets one thread load at a time, so it is started once SDL has loaded what its own
// start needs. Nothing is loaded where there is no such driver or another vendor's draws; what
// is loaded stays for the program's life, as the renderer's own copy does.
class DriverLoad {
 public:
  DriverLoad() = default;
  ~DriverLoad() { wait(); }
  DriverLoad(const DriverLoad&) = delete;
  DriverLoad& operator=(const DriverLoad&) = delete;

  void start();
  // Until the driver is loaded, or the load has given up.
  void wait();

 private:
  std::thread thread_;
};

}  // namespace hw::sdl
