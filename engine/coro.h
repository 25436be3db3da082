// The one place that knows where the coroutine support lives: <coroutine> on g++,
// <experimental/coroutine> on the web toolchain's clang 14 with libc++ 14.
#pragma once

#include <version>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
#include <experimental/coroutine>
// clang 14 warns at every co_await that this form is going away; it is the only one here.
// Left on for the rest of the file that includes us, on purpose.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
namespace hw::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace hw::coro
#else
#include <coroutine>
namespace hw::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace hw::coro
#endif
