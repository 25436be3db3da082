#include "platform/sdl/driver_load.h"

#include <system_error>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#endif

namespace hw::sdl {

namespace {

#if defined(__linux__) && !defined(__ANDROID__)
void load() {
  // The library SDL's renderer opens, the vendor library it hands the screen to, and the
  // driver that one opens: where the drivers are one file under many names, as Mesa installs
  // them, the software one is that file whatever the graphics card. Opened as they open them.
  if (!dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL)) return;
  // Where another vendor's library draws (asked for by name, or NVIDIA's driver running), the
  // Mesa files would be loaded for nothing, and the renderer would wait for them.
  if (const char* named = std::getenv("__GLX_VENDOR_LIBRARY_NAME");
      named && std::string_view(named) != "mesa")
    return;
  if (access("/proc/driver/nvidia/version", F_OK) == 0) return;
  void* vendor = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!vendor) return;
  std::string dir;
  if (const char* asked = std::getenv("LIBGL_DRIVERS_PATH"); asked && *asked) {
    dir = asked;
    dir = dir.substr(0, dir.find(':'));
  } else {
    char origin[PATH_MAX] = {};
    if (dlinfo(vendor, RTLD_DI_ORIGIN, origin) != 0) return;
    dir = std::string(origin) + "/dri";
  }
  const std::string driver = dir + "/swrast_dri.so";
  if (access(driver.c_str(), R_OK) == 0) dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL);
}
#else
void load() {}
#endif

}  // namespace

void DriverLoad::start() {
  if (thread_.joinable()) return;
  try {
    thread_ = std::thread(load);
  } catch (const std::system_error&) {
    // No thread to be had: the renderer loads the driver itself.
  }
}

void DriverLoad::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace hw::sdl
