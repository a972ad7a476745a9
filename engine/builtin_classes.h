// Builtin_classes: the registry of the built-in class objects. Each class's
// unit provides a maker for its slot from a static initialiser; the registry
// is built on its first use, calling the makers in the fixed slot order
// (the alphabetical order of the script names) and skipping slots the build
// does not provide. For each request it enters the classes into the class
// table, locks them, and runs their process and request set-up.
#ifndef ZORVEL_ENGINE_BUILTIN_CLASSES_H
#define ZORVEL_ENGINE_BUILTIN_CLASSES_H

#include "core/array.h"
#include "core/hash.h"
#include "core/memory.h"

class Methoded;
class Request;
class Value;

// The slots in registry order.
enum Builtin_class_slot {
    BUILTIN_BOOL,
    BUILTIN_CURL,
    BUILTIN_DATE,
    BUILTIN_DOUBLE,
    BUILTIN_FILE,
    BUILTIN_FORM,
    BUILTIN_HASH,
    BUILTIN_HASHFILE,
    BUILTIN_IMAGE,
    BUILTIN_INET,
    BUILTIN_INT,
    BUILTIN_JSON,
    BUILTIN_MAIL,
    BUILTIN_MATH,
    BUILTIN_MEMORY,
    BUILTIN_REFLECTION,
    BUILTIN_REGEX,
    BUILTIN_RESPONSE,
    BUILTIN_STRING,
    BUILTIN_TABLE,
    BUILTIN_VOID,
    BUILTIN_XDOC,
    BUILTIN_XNODE,
    BUILTIN_CLASS_SLOTS
};

// Gives the class object of a slot, made on its first call.
typedef Methoded* (*Builtin_class_maker)(void);

// One maker a slot; null where the build provides no class.
struct Builtin_class_makers {
    Builtin_class_maker makers[BUILTIN_CLASS_SLOTS];
};

// The process-wide makers that static initialisers fill.
Builtin_class_makers& builtin_class_makers();

// Declared at namespace scope in a class's unit, it provides that class's
// maker before main runs: static Builtin_class_provider provider(slot, maker);
struct Builtin_class_provider {
    Builtin_class_provider(Builtin_class_slot slot, Builtin_class_maker maker);
};

// The name -> value table of a request's classes.
typedef HashString<Value*> Class_table;

class Builtin_classes : public ZV_Allocated {
public:
    // Calls every maker present, in slot order.
    explicit Builtin_classes(const Builtin_class_makers& makers);

    const Array<Methoded*>& classes() const { return classes_; }

    // Enters every class that registers by name into table under its name,
    // replacing an entry of that name, and locks every class.
    void register_in(Class_table& table);
    // The process and the request set-up of every class, in order.
    void configure_process(Request& request);
    void configure_request(Request& request);

private:
    Array<Methoded*> classes_;
};

// The registry of the process, built from builtin_class_makers on first use.
Builtin_classes& builtin_classes();

#endif
