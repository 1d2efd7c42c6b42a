#pragma once
// The one place the coroutine header comes in, so a toolchain that only has <experimental/coroutine>
// can be served by changing this file alone.
#include <coroutine>

namespace lm::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace lm::coro
