// The registry of built-in classes: making them in order, entering them into
// a request's class table and running their set-up hooks.
#include "engine/builtin_classes.h"

#include "engine/methoded.h"

// Filled by static initialisers of other units, so it must be usable before
// any constructor of this unit has run: a zero-initialised static is.
Builtin_class_makers& builtin_class_makers() {
    static Builtin_class_makers makers;
    return makers;
}

Builtin_class_provider::Builtin_class_provider(Builtin_class_slot slot, Builtin_class_maker maker) {
    builtin_class_makers().makers[slot] = maker;
}

Builtin_classes::Builtin_classes(const Builtin_class_makers& makers) {
    for (Builtin_class_maker maker : makers.makers)
        if (maker)
            if (Methoded* made = maker())
                classes_.push(made);
}

void Builtin_classes::register_in(Class_table& table) {
    for (Methoded* builtin : classes_) {
        if (builtin->register_by_name())
            table.put(builtin->name().chars(), builtin);
        builtin->lock();
    }
}

void Builtin_classes::configure_process(Request& request) {
    for (Methoded* builtin : classes_)
        builtin->configure_process(request);
}

void Builtin_classes::configure_request(Request& request) {
    for (Methoded* builtin : classes_)
        builtin->configure_request(request);
}

Builtin_classes& builtin_classes() {
    static Builtin_classes* registry = new Builtin_classes(builtin_class_makers());
    return *registry;
}
