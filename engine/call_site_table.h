// Call_site_table: what the executor remembers per call site of compiled
// code, in a table of a fixed number of entries chosen by the site's
// address. Sites that fall on one entry take it over in turn, so every
// entry keeps the site it is for and its users check that first. Kept in
// static storage, which the collector scans.
#ifndef ZORVEL_ENGINE_CALL_SITE_TABLE_H
#define ZORVEL_ENGINE_CALL_SITE_TABLE_H

#include <cstddef>
#include <cstdint>

#include "engine/compiled_code.h"

template <class Entry>
class Call_site_table {
public:
    // The entry site shares with the sites of the same address bits.
    Entry& of(const Code_word* site) { return entries_[(reinterpret_cast<uintptr_t>(site) >> 3) & (size - 1)]; }

private:
    static const size_t size = 256;
    Entry entries_[size];
};

#endif
