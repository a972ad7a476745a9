// The interpreter runs with collection switched off for the whole process;
// the unit tests do the same, so that test code may keep collected pointers
// where the collector cannot see them.
#include <gc.h>

namespace {

const bool collection_off = (GC_disable(), true);

}  // namespace
