// Methoded: the base of every built-in class object (string, hash, file ...).
// One object per class is made for the process; its constructor names the
// class and registers the native methods. The hooks let a class keep its
// name out of the request's class table (when a per-request object takes
// the name) and set itself up once the process and the request
// configuration are known.
#ifndef ZORVEL_ENGINE_METHODED_H
#define ZORVEL_ENGINE_METHODED_H

#include "engine/stateless_class.h"

class Request;

class Methoded : public VStateless_class {
public:
    // A class named with a clean String made from name, deriving from base
    // (null: none), with no methods yet.
    explicit Methoded(const char* name, VStateless_class* base = nullptr);

    // Whether the request enters this class object in its class table under
    // its name; false where a per-request object takes the name.
    virtual bool register_by_name() const { return true; }
    // Runs once the process configuration is known.
    virtual void configure_process(Request&) {}
    // Runs for each request after the user configuration.
    virtual void configure_request(Request&) {}
    // Kept free for a later hook; never called.
    virtual void spare_hook() {}
};

#endif
