// Compiled_regex: what the string code needs of a compiled regular
// expression to collect its matches (String::match). The regular-expression
// classes above core implement it; core itself knows no engine.
#ifndef ZORVEL_CORE_COMPILED_REGEX_H
#define ZORVEL_CORE_COMPILED_REGEX_H

#include <cstddef>

class Compiled_regex {
public:
    // What a match wants besides the groups.
    enum Match_flag {
        MATCH_GLOBAL = 1,  // every match, not only the first
        MATCH_PARTS = 2,   // the prematch, match and postmatch cells
        MATCH_COUNT = 4    // the number of matches instead of their table
    };

    // The Match_flag bits of this expression.
    virtual int match_flags() const = 0;
    // Runs the expression on subject (length bytes) from start_offset on,
    // filling ovector (ovector_size ints: offset pairs, then the engine's
    // workspace). Returns the number of pairs set (0: all the vector could
    // hold), or -1 for no match; any other outcome raises an exception.
    virtual int exec(const char* subject, size_t length, int* ovector, int ovector_size, size_t start_offset) = 0;

protected:
    // Not deleted through this interface.
    ~Compiled_regex() = default;
};

#endif
