#pragma once
// The one place the coroutine header comes in, so a toolchain that only has <experimental/coroutine>
// (the browser build's libc++) is served by this file alone.
#if __has_include(<coroutine>)
#include <coroutine>
namespace lm::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace lm::coro
#else
#include <experimental/coroutine>
namespace lm::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace lm::coro
#endif
