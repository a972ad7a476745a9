// The memory class: ^memory:compact[], the one full collection a process
// makes, since automatic collection is off.
#include "classes/web/memory_class.h"

#include <gc.h>

#include "engine/builtin_classes.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

// Values that finished calls left in the stack's unused slots would keep
// their memory alive, so those slots are cleared before collecting.
void memory_compact(Request& request, Call_params&) {
    Value_stack& stack = request.stack();
    for (size_t slot = stack.count(); slot < stack.capacity(); ++slot)
        stack.items()[slot] = nullptr;
    // GC_disable and GC_enable count the "don't collect" switch up and
    // down; it is taken to zero for the one collection and then put back.
    int disabled = 0;
    for (; GC_is_disabled(); ++disabled)
        GC_enable();
    small_blocks::forget_all();
    GC_gcollect();
    for (; disabled > 0; --disabled)
        GC_disable();
}

Methoded* make_memory_class() { return &memory_class(); }

Builtin_class_provider provider(BUILTIN_MEMORY, make_memory_class);

}  // namespace

MMemory::MMemory() : Methoded("memory") { register_native("compact", Method::CT_STATIC, memory_compact, 0, 0); }

MMemory& memory_class() {
    static MMemory* made = new MMemory();
    return *made;
}
