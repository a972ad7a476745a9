// Test helpers for code that throws Exception: the exception a call threw, and
// the raw source pointer it carries (Exception::source() hides empty sources).
#ifndef ZORVEL_TESTS_UNIT_THROWN_EXCEPTION_H
#define ZORVEL_TESTS_UNIT_THROWN_EXCEPTION_H

#include <gtest/gtest.h>

#include "core/exception.h"

// The Exception that call throws; a test failure and an empty Exception when it
// throws none.
template <typename Call> Exception thrown_exception(Call call) {
    try {
        call();
    } catch (const Exception& e) {
        return e;
    }
    ADD_FAILURE() << "no Exception was thrown";
    return Exception();
}

// Reads the protected source field through a pointer to member, which a derived
// class may form for any Exception.
struct Exception_source_peek : Exception {
    static const String* raw_source(const Exception& e) { return e.*(&Exception_source_peek::source_); }
};

#endif
