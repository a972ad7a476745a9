// The interpreter runs with collection switched off for the whole process;
// the unit tests do the same, so that test code may keep collected pointers
// where the collector cannot see them.
#include "core/memory.h"

namespace {

const bool collection_off = (zv_collection_off(), true);

}  // namespace
