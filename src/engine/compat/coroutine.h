#pragma once
// The coroutine library's types under one name. libc++ 13 (the browser
// build's) keeps them in <experimental/coroutine>, which is also where its
// clang 14 looks for coroutine_traits; everywhere else they are C++20's.
#if __has_include(<coroutine>)
#include <coroutine>
namespace zd::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace zd::coro
#else
#include <experimental/coroutine>
namespace zd::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace zd::coro
#endif
