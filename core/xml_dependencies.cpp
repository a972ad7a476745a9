// The running dependency collection and the collections set aside by nested
// begins.
#include "core/xml_dependencies.h"

namespace {

// A collection set aside by a nested begin; its set is null when that
// collection had been abandoned or none was running.
struct Outer_collection : ZV_Allocated {
    Xml_dependencies* set;
    Outer_collection* outer;
};

Xml_dependencies* running = nullptr;
Outer_collection* set_aside = nullptr;
// Begins whose end has not come yet: a depth above 0 with a null running
// set is an abandoned collection, at 0 there is none.
int depth = 0;

}  // namespace

void collect_dependencies_begin() {
    if (depth > 0) {
        Outer_collection* saved = new Outer_collection();
        saved->set = running;
        saved->outer = set_aside;
        set_aside = saved;
    }
    depth++;
    running = new Xml_dependencies();
}

Xml_dependencies* collect_dependencies_end() {
    Xml_dependencies* result = running;
    running = nullptr;
    if (depth == 0)
        return result;
    if (--depth > 0 && set_aside) {
        Outer_collection* saved = set_aside;
        running = saved->set;
        set_aside = saved->outer;
        delete saved;
    }
    return result;
}

void xml_record_dependency(const String& name) {
    if (running)
        running->put(name.chars(), true);
}

void xml_abandon_dependencies() { running = nullptr; }
