#pragma once

// TRY(expr): the value of a Result, or an early return of its message from the
// enclosing function (which must itself return a Result). Uses a statement
// expression, which both g++ and clang accept.

#include <utility>

#include "base/result.hpp"

#define TRY(...)                                                         \
    ({                                                                   \
        auto tavrel_try_result_ = (__VA_ARGS__);                         \
        if (!tavrel_try_result_) return fail(std::move(tavrel_try_result_).error()); \
        std::move(tavrel_try_result_).value();                           \
    })
