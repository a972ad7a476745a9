// VConsole: the $console object, one line of standard input or output per
// access of its element "line". Once written to, the CGI front end writes no
// more response headers.
#ifndef ZORVEL_CORE_VCONSOLE_H
#define ZORVEL_CORE_VCONSOLE_H

#include "core/value.h"

class VConsole : public Value {
public:
    VConsole() : used_(false) {}

    const char* type_name() const override { return "console"; }
    VStateless_class* class_of() const override { return nullptr; }
    // "line": one line of input (at most 1023 bytes, tainted; null at the end).
    Value* read_element(const String& name) override;
    // "line": writes the value's text and a line feed to standard output.
    Element_store write_element(const String& name, Value* value, bool replace_only) override;

    bool was_used() const { return used_; }

private:
    bool used_;
};

#endif
