// The compile entry: turns one source text into script methods of a target
// class, or of the classes the text declares, and reports compile errors
// with file, line and column. What the compiler needs of the request (the
// class table, loading files named by @USE, the file-name table) reaches it
// through Compile_environment, which the request implements and tests fake.
#ifndef ZORVEL_ENGINE_COMPILE_H
#define ZORVEL_ENGINE_COMPILE_H

#include "core/array.h"
#include "core/hash.h"
#include "core/memory.h"

class Method;
class Request;
class String;
class VStateless_class;

class Compile_environment {
public:
    virtual ~Compile_environment() = default;

    // The request compiled for; handed to the compile state, may be null.
    virtual Request* request() { return nullptr; }
    // The class of that name, running @autouse when it is not known yet;
    // null when there is none. May raise whatever @autouse raises.
    virtual VStateless_class* find_class(const String& name) = 0;
    // The class entered under that name, without @autouse; null when none.
    virtual VStateless_class* registered_class(const String& name) = 0;
    // Enters the class into the class table under its own name, replacing a
    // class of that name entered before.
    virtual void register_class(VStateless_class& value_class) = 0;
    // Loads and compiles the named file into MAIN at once (@USE);
    // current_file is the name of the file that names it.
    virtual void use_file(const String& file_name, const char* current_file) = 0;
    // The name of the file of that number in the request's file table.
    virtual const char* file_name(unsigned file_number) = 0;
    // Told of every method a compilation adds, in the order of the source;
    // for tools and tests that list what was compiled.
    virtual void method_defined(VStateless_class& owner, const String& name, Method& method) {
        (void)owner;
        (void)name;
        (void)method;
    }
};

// The environment of the compilation running now, null when none.
// Compilations nest (a file taken in by @USE is compiled while the file that
// names it is), so the scope puts the previous one back when it ends.
Compile_environment* current_compile_environment();

class Compile_environment_scope {
public:
    explicit Compile_environment_scope(Compile_environment& environment);
    ~Compile_environment_scope();
    Compile_environment_scope(const Compile_environment_scope&) = delete;
    Compile_environment_scope& operator=(const Compile_environment_scope&) = delete;

private:
    Compile_environment* previous_;
};

// An environment of its own, for tools and tests that compile without a
// request: a class table, a file-name table, and the list of every method
// compiled, in order. @USE is refused unless a subclass loads files.
class Standalone_compile_environment : public Compile_environment, public ZV_Allocated {
public:
    struct Defined_method : public ZV_Allocated {
        Defined_method(VStateless_class* owner_, const String* name_, Method* method_)
            : owner(owner_), name(name_), method(method_) {}
        VStateless_class* owner;
        const String* name;
        Method* method;
    };

    Standalone_compile_environment();

    VStateless_class* find_class(const String& name) override;
    VStateless_class* registered_class(const String& name) override;
    void register_class(VStateless_class& value_class) override;
    // Raises "zorvel.compile" ("can not use files here"), source the name.
    void use_file(const String& file_name, const char* current_file) override;
    // "unknown" for a number not in the table.
    const char* file_name(unsigned file_number) override;
    void method_defined(VStateless_class& owner, const String& name, Method& method) override;

    // Enters a file name and gives its number.
    unsigned add_file_name(const char* name);
    const Array<Defined_method*>& defined_methods() const { return defined_; }

private:
    HashString<VStateless_class*> classes_;
    Array<const char*> file_names_;
    Array<Defined_method*> defined_;
};

// Compiles source (ending at a NUL byte; it must stay unchanged while the
// call runs) into target. main_alias, when not null, is the name under which
// a method "main" is added; file_number is the source's index in the file
// table; line_offset is the number, from 0, of the source's first line.
// Returns a new array of the target followed by every class the text
// registered, in order. A syntax or declaration error raises "zorvel.compile"
// with the comment "file(line:column): message"; exceptions raised inside
// the analysis (call-type errors, @USE loads, @autouse, locked classes) pass
// through unchanged. Nothing done before a failure is undone.
Array<VStateless_class*>& compile(Compile_environment& environment, VStateless_class& target, const char* source,
                                  const String* main_alias, unsigned file_number, int line_offset = 0);

#endif
