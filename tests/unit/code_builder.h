// Test helpers for running hand-built code: a builder that appends
// operations to a code array, script methods around such code, a fixture
// with a request whose MAIN runs the code as its main and gives back the
// text it wrote, and a request with script source compiled into it.
#ifndef ZORVEL_TESTS_UNIT_CODE_BUILDER_H
#define ZORVEL_TESTS_UNIT_CODE_BUILDER_H

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "core/vdouble.h"
#include "core/vstring.h"
#include "engine/compile.h"
#include "engine/compiled_code.h"
#include "engine/method.h"
#include "engine/request.h"
#include "engine/vclass.h"
#include "thrown_exception.h"

inline const String& text(const char* chars) { return *new String(chars, L_CLEAN); }

// Builds one code array operation by operation; positions name file 2.
struct Code {
    Compiled_code* words = new Compiled_code();

    Code& op(uint32_t opcode) {
        words->append_op(opcode);
        return *this;
    }
    // An opcode with a position and a name.
    Code& at(uint32_t opcode, const char* name, unsigned line = 0) {
        words->append_op(opcode).append_position(Source_pos::make(2, line, 0));
        words->append_literal(new VString(text(name)));
        return *this;
    }
    // An opcode with two positioned names.
    Code& at2(uint32_t opcode, const char* first, const char* second) {
        at(opcode, first);
        words->append_position(Source_pos::make(2, 0, 0)).append_literal(new VString(text(second)));
        return *this;
    }
    Code& str(const char* chars) { return at(LIT_AT, chars); }
    Code& value(Value* literal) {
        words->append_op(LIT_AT).append_position(Source_pos::make(2, 0, 0)).append_literal(literal);
        return *this;
    }
    Code& num(double number) { return value(new VDouble(number)); }
    // An opcode with a code word (null: none).
    Code& with(uint32_t opcode, Code* nested) {
        words->append_op(opcode).append_code_word(nested ? nested->words : nullptr);
        return *this;
    }
    // ^name[values...] of a MAIN method, written (or pushed when not emit).
    Code& call(const char* name, std::initializer_list<const char*> values, bool emit = true) {
        at(MAIN_METHOD_REF, name);
        Code* parameters = nullptr;
        if (values.size()) {
            parameters = new Code();
            for (const char* v : values)
                parameters->str(v);
        }
        return with(emit ? INVOKE_EMIT : INVOKE, parameters);
    }
    // ^class_name::constructor[...], its parameter code null when none.
    Code& new_object(const char* class_name, const char* constructor, Code* parameters, bool emit) {
        at2(emit ? NEW_OBJECT_EMIT : NEW_OBJECT, class_name, constructor);
        words->append_code_word(parameters ? parameters->words : nullptr);
        return *this;
    }
};

inline Method& script_method(Code& code, std::initializer_list<const char*> params = {}) {
    Method& method = *new Method();
    method.code = code.words;
    if (params.size()) {
        method.params = new Array<const String*>();
        for (const char* name : params)
            method.params->push(&text(name));
    }
    return method;
}

// A request with MAIN, writing as is.
struct Request_fixture : ::testing::Test {
    Request& request = *new Request();
    VClassMAIN& main_class = *new VClassMAIN();

    Request_fixture() {
        request.set_main_class(main_class);
        request.set_language(L_AS_IS);
    }

    Method& add(const char* name, Method& method) {
        main_class.put_method(text(name), &method);
        return method;
    }
    // Runs code as MAIN's main and gives the text it wrote.
    std::string run(Code& code) {
        return request.invoke_method(main_class, script_method(code), nullptr, true)->flatten();
    }
    Exception run_failing(Code& code) {
        return thrown_exception([&] { run(code); });
    }
};

// A fresh request with source compiled into a fresh MAIN, and the MAIN that
// runs ("@CLASS MAIN" enters a MAIN of its own).
struct Compiled_script {
    Request& request;
    VStateless_class& main_class;

    explicit Compiled_script(const char* source) : request(*new Request()), main_class(compile_main(request, source)) {}

    // Runs main and gives the text it wrote.
    std::string run_main() {
        Method* main_method = main_class.get_method(text("main"));
        if (!main_method) {
            ADD_FAILURE() << "no main";
            return "";
        }
        return request.invoke_method(main_class, *main_method, nullptr, true)->flatten();
    }

private:
    static VStateless_class& compile_main(Request& request, const char* source) {
        VClassMAIN& main_class = *new VClassMAIN();
        request.set_main_class(main_class);
        request.set_language(L_AS_IS);
        Standalone_compile_environment& environment = *new Standalone_compile_environment();
        environment.register_class(main_class);
        for (VStateless_class* value_class : compile(environment, main_class, source, nullptr, 0))
            request.put_class(*value_class);
        VStateless_class& running_main = *environment.registered_class(text("MAIN"));
        request.set_main_class(running_main);
        return running_main;
    }
};

#endif
