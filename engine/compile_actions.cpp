// The declaration actions of the grammar, recording each declaration until
// the class model takes them over.
#include "engine/compile_actions.h"

#include <cstring>

#include "core/string.h"
#include "engine/codegen.h"
#include "engine/compile_error.h"
#include "engine/compile_state.h"

namespace {

Array<Method_declaration*>* declarations = new Array<Method_declaration*>();

Method_declaration* record(Method_declaration::Kind kind) {
    Method_declaration* declaration = new Method_declaration();
    declaration->kind = kind;
    declarations->push(declaration);
    return declaration;
}

// Whether one of the names (three-word literal codes) of list is text.
bool list_holds(const Compiled_code* list, const char* text) {
    if (!list)
        return false;
    for (size_t word = 0; word + 2 < list->count(); word += 3) {
        const String* name = literal_string_at(*list, word, LIT_AT);
        if (name && strcmp(name->flatten(), text) == 0)
            return true;
    }
    return false;
}

}  // namespace

void declare_whole_source(Compile_state&, Compiled_code* code) {
    record(Method_declaration::WHOLE_SOURCE)->code = code;
}

bool declare_control_method(Compile_state& state, Compiled_code* name, Compiled_code* lines) {
    if (lines->is_empty()) {
        const String* text = literal_string_at(*name, 0, LIT_AT);
        set_compile_error(state, "@%.512s is empty", text ? text->flatten() : "");
        return false;
    }
    Method_declaration* declaration = record(Method_declaration::CONTROL);
    declaration->name = name;
    declaration->lines = lines;
    return true;
}

Method_declaration* start_method(Compile_state& state, Compiled_code* name, Compiled_code* parameters,
                                 Compiled_code* locals) {
    state.explicit_result = list_holds(locals, "result");
    Method_declaration* declaration = record(Method_declaration::METHOD);
    declaration->name = name;
    declaration->parameters = parameters;
    declaration->locals = locals;
    declaration->explicit_result = state.explicit_result;
    return declaration;
}

void finish_method(Compile_state&, Method_declaration* method, Compiled_code* body) {
    method->code = body;
}

const Array<Method_declaration*>& recorded_declarations() {
    return *declarations;
}

void clear_recorded_declarations() {
    declarations = new Array<Method_declaration*>();
}
