/*
 * Early-return macros for Result values: on failure both return std::unexpected with the moved
 * error, and on success TRY_ASSIGN declares `name` holding the moved value while TRY_VOID drops
 * it.
 */
#pragma once

// Unwraps a Result into `name`, or returns its message from the enclosing
// function.

#include <utility>

#include "fatal.hpp"

// Two levels make __LINE__ expand before pasting; the hidden temporary is named by line, so one
// TRY_ASSIGN per line.
#define TRY_CONCAT_INNER(a, b) a##b
#define TRY_CONCAT(a, b) TRY_CONCAT_INNER(a, b)

#define TRY_ASSIGN(name, expr)                                                        \
    auto TRY_CONCAT(try_result_, __LINE__) = (expr);                                  \
    if (!TRY_CONCAT(try_result_, __LINE__))                                           \
        return std::unexpected(std::move(TRY_CONCAT(try_result_, __LINE__).error())); \
    auto name = *std::move(TRY_CONCAT(try_result_, __LINE__))

#define TRY_VOID(expr)                                              \
    do {                                                            \
        auto try_void_result = (expr);                              \
        if (!try_void_result)                                       \
            return std::unexpected(std::move(try_void_result.error())); \
    } while (0)
