#include "platform/sdl/tests/x_focus.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace hw::sdl::testing {

namespace {

// The window's X handle and display; false when it is not on X11.
bool xWindow(SDL_Window* window, ::Display*& display, ::Window& handle) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  handle = info.info.x11.window;
  return true;
}

bool failed = false;
int noteError(::Display*, XErrorEvent*) {
  failed = true;
  return 0;
}

// A connection of our own, as another program's would be, so nothing is read from SDL's. An
// error (a window not yet shown cannot take the focus) makes the call fail rather than end the
// test program.
class Connection {
 public:
  Connection() : display_(XOpenDisplay(nullptr)), previous_(XSetErrorHandler(noteError)) {
    failed = false;
  }
  ~Connection() {
    if (display_) XCloseDisplay(display_);
    XSetErrorHandler(previous_);
  }
  // After the server has done all that was asked: whether it all went well.
  bool done() {
    XSync(display_, False);
    return !failed;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ::Display* get() const { return display_; }

 private:
  ::Display* display_;
  XErrorHandler previous_;
};

void button(::Display* display, ::Window window, int type, int x, int y) {
  XEvent e{};
  e.xbutton.type = type;
  e.xbutton.display = display;
  e.xbutton.window = window;
  e.xbutton.root = DefaultRootWindow(display);
  e.xbutton.time = CurrentTime;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.button = Button1;
  e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
  e.xbutton.same_screen = True;
  XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
}

}  // namespace

bool onX11(SDL_Window* window) {
  ::Display* d = nullptr;
  ::Window w = 0;
  return xWindow(window, d, w);
}

bool focusOn(SDL_Window* window) {
  ::Display* sdlDisplay = nullptr;
  ::Window handle = 0;
  Connection c;
  if (!xWindow(window, sdlDisplay, handle) || !c.get()) return false;
  XSetInputFocus(c.get(), handle, RevertToParent, CurrentTime);
  return c.done();
}

bool pointTo(SDL_Window* window, int x, int y) {
  ::Display* sdlDisplay = nullptr;
  ::Window handle = 0;
  Connection c;
  if (!xWindow(window, sdlDisplay, handle) || !c.get()) return false;
  XWarpPointer(c.get(), 0, handle, 0, 0, 0, 0, x, y);
  return c.done();
}

bool focusAndClick(SDL_Window* window, int x, int y) {
  ::Display* sdlDisplay = nullptr;
  ::Window handle = 0;
  Connection c;
  if (!xWindow(window, sdlDisplay, handle) || !c.get()) return false;
  XSetInputFocus(c.get(), handle, RevertToParent, CurrentTime);
  button(c.get(), handle, ButtonPress, x, y);
  button(c.get(), handle, ButtonRelease, x, y);
  return c.done();
}

}  // namespace hw::sdl::testing
