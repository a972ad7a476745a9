// The declaration actions of the grammar: script methods from declaration
// lines and bodies, and the control methods @CLASS, @USE, @BASE and @OPTIONS
// with their checks and messages.
#include "engine/compile_actions.h"

#include <cstring>

#include "core/exception.h"
#include "core/string.h"
#include "engine/codegen.h"
#include "engine/compile.h"
#include "engine/compile_error.h"
#include "engine/compile_state.h"
#include "engine/compiled_code.h"
#include "engine/stateless_class.h"
#include "engine/vclass.h"

namespace {

// Carries out the declarations of a source as the analyser reads them. A control method only
// changes Compile_state, mostly pending_class and current_class, until commit_pending_class enters
// a new class into the class table. A script method takes two calls: start_method commits the
// class and builds the method without code, then finish_method gives it the body and inserts it.
// Wrong declarations leave a message in the state and return false; a bad call type raises an
// exception instead. A compile environment must be current, since class lookups, file loads and
// registration go through it.
Compile_environment& environment() {
    Compile_environment* current = current_compile_environment();
    if (!current)
        throw Exception(nullptr, nullptr, "compiling without a compile environment");
    return *current;
}

// The text of a literal name code, empty when the code holds none.
const String& name_text(const Compiled_code& code, size_t word) {
    // word must be the index of a LIT_AT operation, not of its operands.
    const String* text = literal_string_at(code, word, LIT_AT);
    return text ? *text : *new String();
}

// name without the spaces, tabs and newlines at its end.
const String& trimmed_at_end(const String& name) {
    const char* text = name.flatten();
    size_t end = name.byte_length();
    // Looks at the end only: "main \n" has 6 bytes, end stops at 4, and "main" is returned. Text
    // of nothing but whitespace brings end to 0.
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\n'))
        --end;
    // Nothing was trimmed, so the caller gets its own string back rather than a copy.
    if (end == name.byte_length())
        return name;
    return end ? name.mid(0, end) : *new String();
}

// Exact and case-sensitive, so "class" is not taken for "CLASS".
bool is(const String& name, const char* text) {
    return strcmp(name.flatten(), text) == 0;
}

// The texts of the names in a list of literal name codes, in order; null
// when the list holds none.
Array<const String*>* names_of(const Compiled_code* list) {
    // One literal name code takes three words: LIT_AT, position, literal. A shorter list can't
    // hold a name.
    if (!list || list->count() < 3)
        return nullptr;
    Array<const String*>* names = new Array<const String*>();
    // Steps from one LIT_AT to the next: a list of 6 words is read at words 0 and 3 and gives two
    // names.
    for (size_t word = 0; word + 2 < list->count(); word += 3)
        names->push(&name_text(*list, word));
    return names;
}

// The lines of a control method, each trimmed at its end; blank lines are
// left out.
Array<const String*>& control_lines(const Compiled_code& lines) {
    Array<const String*>& result = *new Array<const String*>();
    for (size_t word = 0; word + 2 < lines.count(); word += 3) {
        const String& line = trimmed_at_end(name_text(lines, word));
        if (!line.is_empty())
            result.push(&line);
    }
    return result;
}

// The class whose options a declaration sets: the pending one, else the
// current one.
VStateless_class& option_class(Compile_state& state) {
    // The pending class goes first so that @OPTIONS written after @CLASS sets the new class and
    // not the one compiled before it.
    if (state.pending_class)
        return *state.pending_class;
    return *state.current_class;
}

const char* current_file_name(Compile_state& state) {
    return environment().file_name(state.file_number);
}

// Only makes the class pending. Registration waits for @BASE or the first method, which leaves
// 'partial' in @OPTIONS time to drop the new class and turn to a registered one. lines[0] exists
// because declare_control_method refuses an empty list.
bool declare_class(Compile_state& state, const Array<const String*>& lines) {
    if (lines.count() > 1) {
        set_compile_error(state, "@CLASS must contain only one line with class name (contains more then one)");
        return false;
    }
    state.pending_class = new VClass(lines[0]);
    return true;
}

// Loads the files one after the other in the order of the lines. A pending class is not committed
// here, so it is still pending when the loads are done.
void use_files(Compile_state& state, const Array<const String*>& lines) {
    for (const String* line : lines)
        environment().use_file(*line, current_file_name(state));
}

bool declare_base(Compile_state& state, const Array<const String*>& lines) {
    // While appending, current_class is a class that was registered earlier, and its base is not
    // to be changed from here.
    if (state.appending) {
        set_compile_error(state, "can't set base while appending methods to class '%.512s'",
                          state.current_class->name().flatten());
        return false;
    }
    // The base belongs to the class just declared, so that class must become current first. From
    // here on 'partial' is refused for it, because no class is pending any more; that option has
    // to come before @BASE.
    commit_pending_class(state);
    VStateless_class& current = *state.current_class;
    if (VStateless_class* base = current.base_class()) {
        set_compile_error(state, "class already have a base '%.512s'", base->name().flatten());
        return false;
    }
    if (lines.count() > 1) {
        set_compile_error(state, "@BASE must contain sole name");
        return false;
    }
    const String& base_name = *lines[0];
    // May run @autouse, and so raise, when the class is not known yet.
    VStateless_class* base = environment().find_class(base_name);
    if (!base) {
        set_compile_error(state, "%.512s: undefined class in @BASE", base_name.flatten());
        return false;
    }
    if (!base->class_of()) {
        set_compile_error(state, "%.512s: you can not derive from this class in @BASE", base_name.flatten());
        return false;
    }
    // Can be met because the commit above has already registered the new class: a @BASE that names
    // its own class finds that same object.
    if (base == &current) {
        set_compile_error(state, "@CLASS equals @BASE");
        return false;
    }
    current.attach_base(base);
    return true;
}

// Decides between two meanings of 'partial'. When no class of that name is registered, the pending
// class is marked so that later sources may append to it; when a partial one is registered, its
// methods are extended instead.
bool declare_partial(Compile_state& state) {
    if (!state.pending_class) {
        set_compile_error(state, "'partial' option should be used straight after @CLASS");
        return false;
    }
    const String& name = *state.pending_class->own_name();
    // Looks without @autouse: the question is whether the class exists already, and asking must
    // not load it.
    VStateless_class* registered = environment().registered_class(name);
    if (!registered || !registered->class_of()) {
        state.pending_class->partial_option = true;
        return true;
    }
    if (!registered->partial_option) {
        set_compile_error(state, "can't append methods to '%.512s' - the class wasn't marked as partial",
                          name.flatten());
        return false;
    }
    // The registered class takes the place of the pending one, which is dropped without being
    // registered or added to state.classes. Methods that follow go into the existing class.
    state.current_class = registered;
    state.pending_class = nullptr;
    state.appending = true;
    return true;
}

bool set_options(Compile_state& state, const Array<const String*>& lines) {
    // Lines take effect in order, and 'partial' can change the class that option_class gives for
    // the lines after it. What earlier lines set stays set when a later one is refused.
    for (const String* line : lines) {
        if (is(*line, "locals")) {
            option_class(state).locals_option = true;
        } else if (is(*line, "partial")) {
            if (!declare_partial(state))
                return false;
        } else if (is(*line, "static")) {
            set_class_call_type(state, Method::CT_STATIC);
        } else if (is(*line, "dynamic")) {
            set_class_call_type(state, Method::CT_DYNAMIC);
        } else {
            set_compile_error(state,
                              "'%.512s' invalid option. valid options are 'partial', 'locals', 'static' and "
                              "'dynamic'",
                              line->flatten());
            return false;
        }
    }
    return true;
}

}  // namespace

void commit_pending_class(Compile_state& state) {
    VClass* pending = state.pending_class;
    if (!pending)
        return;
    // Does nothing when no class is pending, so start_method can call it before each method; only
    // the first method after @CLASS, or its @BASE, has an effect here.
    state.current_class = pending;
    environment().register_class(*pending);
    state.classes.push(pending);
    state.pending_class = nullptr;
    // A newly declared class ends the appending that an earlier 'partial' began.
    state.appending = false;
}

Method::Call_type method_call_type_from_name(Compile_state& state, const String*& name) {
    const char* text = name->flatten();
    const char* colon = strchr(text, ':');
    // A colon in first place has no prefix before it, so ":name" is left whole and gets the
    // default call type.
    if (colon && colon > text) {
        size_t prefix_length = static_cast<size_t>(colon - text);
        // The length is compared as well, since strncmp alone would accept "staticx:name".
        if (prefix_length != 6 || strncmp(text, "static", 6) != 0)
            throw Exception("zorvel.compile", &name->mid(0, prefix_length),
                            "incorrect method call type. the only valid call type method prefix is 'static'");
        // For "static:show" the prefix is 6 bytes, after is 7 and name becomes "show". For
        // "static:" after equals the length, so name becomes an empty string.
        size_t after = prefix_length + 1;
        name = after < name->byte_length() ? &name->mid(after, name->byte_length()) : new String();
        return Method::CT_STATIC;
    }
    return option_class(state).default_call_type;
}

void set_class_call_type(Compile_state& state, Method::Call_type call_type) {
    VStateless_class& target = option_class(state);
    // CT_ANY stands for "not set yet". A second call type option raises even when it repeats the
    // first, and it does so as an exception, not through state.error.
    if (target.default_call_type != Method::CT_ANY)
        throw Exception("zorvel.runtime", nullptr, "You can specify call type option in a class only once");
    target.default_call_type = call_type;
}

const String& main_alias_for(const Compile_state& state, const String& name) {
    if (state.main_alias && is(name, "main"))
        return *state.main_alias;
    return name;
}

Method* new_script_method(Method::Call_type call_type, Array<const String*>* params, Array<const String*>* locals,
                          Compiled_code* code, bool all_locals) {
    Method* method = new Method();
    method->call_type = call_type;
    method->min_params = 0;
    method->max_params = 0;
    method->params = params;
    method->locals = locals;
    method->code = code;
    method->native = nullptr;
    method->all_locals = all_locals;
    method->result_usage = Method::RU_UNKNOWN;
    method->call_optimization = Method::CO_OWN_FRAME;
    if (params && !params->is_empty()) {
        const String& last = *(*params)[params->count() - 1];
        // Only the last parameter is looked at, and a lone "*" stays an ordinary parameter.
        if (last.byte_length() > 1 && last.flatten()[0] == '*') {
            method->rest_param = new String(last.flatten() + 1, L_CLEAN);
            // The names before the rest parameter go into a new array, leaving the caller's
            // unchanged. From "a" and "*rest" come params with "a" and rest_param "rest"; "*rest"
            // alone gives an empty array, not null.
            Array<const String*>* named = new Array<const String*>(params->count() - 1);
            for (size_t i = 0; i + 1 < params->count(); ++i)
                named->push((*params)[i]);
            method->params = named;
        }
    }
    return method;
}

// Adds to current_class directly, without committing a pending class, and with no parameters,
// locals or call type restriction.
void declare_whole_source(Compile_state& state, Compiled_code* code) {
    Method* method = new_script_method(Method::CT_ANY, nullptr, nullptr, code, false);
    const String& name = main_alias_for(state, *new String("main", L_CLEAN));
    state.current_class->insert_method(name, method);
    environment().method_defined(*state.current_class, name, *method);
}

bool declare_control_method(Compile_state& state, Compiled_code* name_code, Compiled_code* line_codes) {
    const String& name = trimmed_at_end(name_text(*name_code, 0));
    const Array<const String*>& lines = control_lines(*line_codes);
    // Tested before the name, so the handlers below can rely on at least one line. An unknown name
    // without lines is therefore reported as empty, not as invalid.
    if (lines.is_empty()) {
        set_compile_error(state, "@%.512s is empty", name.flatten());
        return false;
    }
    if (is(name, "CLASS"))
        return declare_class(state, lines);
    if (is(name, "USE")) {
        use_files(state, lines);
        return true;
    }
    if (is(name, "BASE"))
        return declare_base(state, lines);
    if (is(name, "OPTIONS"))
        return set_options(state, lines);
    set_compile_error(state,
                      "'%.512s' invalid special name. valid names are 'CLASS', 'USE', 'BASE' and 'OPTIONS'.",
                      name.flatten());
    return false;
}

Method_declaration* start_method(Compile_state& state, Compiled_code* name_code, Compiled_code* parameters,
                                 Compiled_code* locals) {
    // Must come before the rest: locals_option and the default call type are read below from the
    // class this makes current.
    commit_pending_class(state);
    // Cleared for each method, or the mode of the method before would carry over into this body.
    state.explicit_result = false;
    Array<const String*>* params = names_of(parameters);
    Array<const String*>* local_names = nullptr;
    bool all_locals = false;
    if (Array<const String*>* declared = names_of(locals)) {
        local_names = new Array<const String*>();
        for (const String* local : *declared) {
            // "result" and "locals" are switches, not variables. Declared locals "a", "result",
            // "b" leave "a" and "b" in local_names and turn explicit_result on.
            if (is(*local, "result"))
                state.explicit_result = true;
            else if (is(*local, "locals"))
                all_locals = true;
            else
                local_names->push(local);
        }
    }
    if (state.current_class->locals_option)
        all_locals = true;
    Method_declaration* declaration = new Method_declaration();
    declaration->name = &name_text(*name_code, 0);
    // Takes name by reference and cuts a "static:" prefix from it, so the declaration keeps the
    // bare name.
    Method::Call_type call_type = method_call_type_from_name(state, declaration->name);
    // The code is null until finish_method sets it; the method is not in the class yet.
    declaration->method = new_script_method(call_type, params, local_names, nullptr, all_locals);
    return declaration;
}

// Inserting only now means a method whose body fails to parse is never added. The alias is applied
// to the name without its prefix, so "static:main" gets it too.
void finish_method(Compile_state& state, Method_declaration* declaration, Compiled_code* body) {
    Method& method = *declaration->method;
    method.code = body;
    const String& name = main_alias_for(state, *declaration->name);
    state.current_class->insert_method(name, &method);
    environment().method_defined(*state.current_class, name, method);
}
