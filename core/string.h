// String: text together with the output language of each of its characters.
// This first form holds only what the process entry needs; the rope body and
// the languages are added with the rope library.
#ifndef ZORVEL_CORE_STRING_H
#define ZORVEL_CORE_STRING_H

#include <cstddef>

#include "core/memory.h"

class String : public ZV_Allocated {
public:
    String() : length_(0) {}
    bool is_empty() const { return length_ == 0; }

private:
    size_t length_;
};

#endif
