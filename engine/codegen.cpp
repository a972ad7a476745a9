// Code generation for the grammar: word tools, the shared constants, and the
// builders of each construct with their merges.
#include "engine/codegen.h"

#include <cstring>

#include "core/string.h"
#include "core/vbool.h"
#include "core/vstring.h"
#include "engine/compile_error.h"
#include "engine/compile_state.h"
#include "engine/stateless_class.h"

// ---- Code tools -------------------------------------------------------------

Compiled_code* new_code() {
    return new Compiled_code();
}

void append_op(Compiled_code& code, Operation op) {
    code.append_op(op);
}

void append_op_code(Compiled_code& code, Operation op, Compiled_code* nested) {
    code.append_op(op).append_code_word(nested);
}

void append_code(Compiled_code& code, const Compiled_code& other) {
    append_code_slice(code, other, 0, -1);
}

void append_code_slice(Compiled_code& code, const Compiled_code& other, size_t from, long count) {
    // The end is clamped to the array, so a count that is too large copies what is there. On
    // LIT_AT, position, text, from 1 with count 2 copies words 1 and 2.
    size_t end = other.count();
    if (from >= end)
        return;
    if (count >= 0 && from + (size_t)count < end)
        end = from + (size_t)count;
    for (size_t i = from; i < end; ++i)
        code.push(other.get(i));
}

bool replace_first_op(Compiled_code& code, Operation old_op, Operation new_op) {
    if (code.is_empty() || code.op_at(0) != old_op)
        return false;
    code.set(0, Code_word::of_op(new_op));
    return true;
}

void replace_last_op_or_append(Compiled_code& code, Operation old_op, bool with_operand, Operation new_op,
                               Operation other_op) {
    // An operation with one operand has its opcode one word before the end, hence 2. When INVOKE
    // and its parameters are the last two words, only the opcode at count - 2 changes and the
    // operand stays.
    size_t back = with_operand ? 2 : 1;
    if (code.count() >= back) {
        size_t index = code.count() - back;
        if (code.op_at(index) == old_op) {
            code.set(index, Code_word::of_op(new_op));
            return;
        }
    }
    code.append_op(other_op);
}

Value* literal_value_at(const Compiled_code& code, size_t word, Operation op) {
    // All three words must exist before word + 2 is read; a three-word literal at word 0 just
    // passes, since 2 is less than 3.
    if (word + 2 >= code.count() || code.op_at(word) != op)
        return nullptr;
    return code.get(word + 2).literal;
}

const String* literal_string_at(const Compiled_code& code, size_t word, Operation op) {
    Value* value = literal_value_at(code, word, op);
    return value ? value->to_string() : nullptr;
}

void set_literal_string(Compiled_code& code, const String& string) {
    code.set(2, Code_word::of_literal(new VString(string)));
}

void literal_to_number(Compiled_code& code) {
    const String* text = literal_string_at(code, 0, LIT_AT);
    if (!text || text->is_empty())
        return;
    // Only the first byte decides: "12" becomes a number, while "-5", ".5" and "abc" stay text.
    char first = text->flatten()[0];
    if (first < '0' || first > '9')
        return;
    code.set(2, Code_word::of_literal(&code.get(2).literal->to_expr_operand(false)));
}

namespace {

// Whether the three words at word form a plain name: LIT_AT, position, text.
bool is_plain_name_at(const Compiled_code& code, size_t word) {
    return word + 2 < code.count() && code.op_at(word) == LIT_AT;
}

bool op_is(const Compiled_code& code, size_t word, Operation op) {
    return word < code.count() && code.op_at(word) == op;
}

bool text_equals(const String* text, const char* expected) {
    return text && strcmp(text->flatten(), expected) == 0;
}

// Makes the name literal that ends code (the last word) share the interned
// body of its text, so that the tables it is looked up in meet it by pointer.
void intern_name_at(Compiled_code& code, size_t index) {
    Value* literal = code.get(index).literal;
    if (!literal || !literal->holds_string())
        return;
    const String& text = static_cast<VString*>(literal)->string();
    if (text.is_empty() || text.langs().is_rope())
        return;
    const String::Chars& interned = interned_name(text.chars());
    if (interned.body() == text.body())
        return;
    // A new value goes into the word and the old one is not changed, so whatever else holds it is
    // not affected. The langs letter is carried over; a single letter is all this takes, which is
    // why texts with rope langs were left alone above.
    code.set(index, Code_word::of_literal(new VString(*new String(interned, text.langs().letter()))));
}

void intern_last_name(Compiled_code& code) {
    if (code.count() > 0)
        intern_name_at(code, code.count() - 1);
}

// Texts given as call parameters up to this length may be names (^for[i]
// stores its counter under one): they are interned like names.
const size_t longest_parameter_name = 32;

// Interns the short text literals among a call's parameters, which is flat
// code: one operation for each value.
void intern_parameter_names(Compiled_code& parameters) {
    size_t count = parameters.count();
    for (size_t i = 0; i < count;) {
        uint32_t op = parameters.op_at(i);
        Operand_kind kinds[5];
        int operands = operation_operands(op, kinds);
        if (op == LIT_AT && i + 2 < count) {
            Value* literal = parameters.get(i + 2).literal;
            if (literal && literal->holds_string() &&
                static_cast<VString*>(literal)->string().byte_length() <= longest_parameter_name)
                intern_name_at(parameters, i + 2);
        }
        // Steps over the opcode and its operands, so that an operand is not taken for an opcode:
        // LIT_AT with its position and text moves i by 3. Nested code is a single operand word and
        // is not entered.
        i += 1 + operands;
    }
}

// op followed by the position and literal of the plain name at word.
void append_named_op(Compiled_code& code, Operation op, const Compiled_code& name, size_t word) {
    // word is the index of LIT_AT itself, so the slice starts one further on; append_name_slice
    // instead takes the index of the position. For a name at 4, this function gets 4 and that one
    // 5.
    code.append_op(op);
    append_code_slice(code, name, word + 1, 2);
    intern_last_name(code);
}

// The position and literal of a name at word of other, interned.
void append_name_slice(Compiled_code& code, const Compiled_code& other, size_t word) {
    append_code_slice(code, other, word, 2);
    intern_last_name(code);
}

// Whether path starts with two plain names, each followed by FETCH.
bool starts_with_two_plain_names(const Compiled_code& path, size_t length) {
    // Two names take eight words: LIT_AT, position, text and FETCH at 0 to 3, and the same again
    // at 4 to 7. Callers continue from word 8.
    return length >= 8 && is_plain_name_at(path, 0) && op_is(path, 3, FETCH) && op_is(path, 4, LIT_AT) &&
           op_is(path, 7, FETCH);
}

}  // namespace

bool merge_self_path(Compiled_code& result, const Compiled_code& path, size_t length) {
    // result is still untouched when the answer is false, so callers go on building in the same
    // array.
    if (!is_plain_name_at(path, 0) || !text_equals(literal_string_at(path, 0, LIT_AT), "self"))
        return false;
    if (starts_with_two_plain_names(path, length)) {
        append_named_op(result, FETCH_SELF, path, 4);
        append_code_slice(result, path, 8, -1);
        return true;
    }
    result.append_op(SELF);
    append_code_slice(result, path, length < 4 ? 3 : 4, -1);
    return true;
}

Compiled_code* code_empty_string() {
    static Value* empty = new VString();
    return make_literal_code(empty, 0, 0, 0);
}

Compiled_code* code_bool(bool value) {
    return make_literal_code(&VBool::get(value), 0, 0, 0);
}

// ---- Constructs ---------------------------------------------------------------

Compiled_code* code_join(Compiled_code* first, Compiled_code* second) {
    append_code(*first, *second);
    return first;
}

Compiled_code* code_text_output(Compiled_code* string) {
    replace_first_op(*string, LIT_AT, EMIT_TEXT);
    return string;
}

Compiled_code* code_read_path(Compile_state& state, Compiled_code* path) {
    Compiled_code* result = new_code();
    size_t length = path->count();
    // self is tried first because it is also a plain name and would otherwise match the merges
    // below and be looked up like a variable.
    if (merge_self_path(*result, *path, length))
        return result;
    if (starts_with_two_plain_names(*path, length)) {
        // Words 0 to 7 become five: FETCH_PATH2, then the position and text of each name. A path
        // a.b.c has twelve words; its last four are copied behind these, giving nine.
        append_named_op(*result, FETCH_PATH2, *path, 0);
        append_name_slice(*result, *path, 5);
        append_code_slice(*result, *path, 8, -1);
        return result;
    }
    // The ten words are a plain name with FETCH, then READ_CTX, a name and FETCH, which yield the
    // second name, and a last FETCH that uses it. They fold into five.
    if (length == 10 && is_plain_name_at(*path, 0) && op_is(*path, 3, FETCH) && op_is(*path, 4, READ_CTX) &&
        op_is(*path, 5, LIT_AT) && op_is(*path, 8, FETCH) && op_is(*path, 9, FETCH)) {
        append_named_op(*result, FETCH_INDIRECT, *path, 0);
        append_name_slice(*result, *path, 6);
        return result;
    }
    if (length > 3 && is_plain_name_at(*path, 0) && op_is(*path, 3, FETCH)) {
        // A length of 4 means one name and its FETCH with nothing after. In a call name it becomes
        // MAIN_METHOD_REF, which code_call also relies on to recognise rem.
        if (state.in_call_name && length == 4) {
            append_named_op(*result, MAIN_METHOD_REF, *path, 0);
            return result;
        }
        append_named_op(*result, FETCH_READ_CTX, *path, 0);
        append_code_slice(*result, *path, 4, -1);
        return result;
    }
    result->append_op(READ_CTX);
    append_code(*result, *path);
    return result;
}

Compiled_code* code_read_output(Compiled_code* read) {
    // The counts make sure that the merged read is the whole code. With more words behind it, the
    // first opcode yields only an intermediate value, and the output has to happen at the last
    // step, as below.
    if (read->count() == 3 &&
        (replace_first_op(*read, FETCH_READ_CTX, FETCH_READ_CTX_EMIT) || replace_first_op(*read, FETCH_SELF, FETCH_SELF_EMIT)))
        return read;
    if (read->count() == 5 &&
        (replace_first_op(*read, FETCH_PATH2, FETCH_PATH2_EMIT) ||
         replace_first_op(*read, FETCH_INDIRECT, FETCH_INDIRECT_EMIT)))
        return read;
    // A longer path that ends in FETCH has it turned into FETCH_EMIT; a lone SELF has no FETCH and
    // gets EMIT appended.
    replace_last_op_or_append(*read, FETCH, false, FETCH_EMIT, EMIT);
    return read;
}

Compiled_code* code_assignment_target(Compile_state& state, Compiled_code* path) {
    Compiled_code* result = new_code();
    size_t length = path->count();
    if (merge_self_path(*result, *path, length)) {
        if (result->count() == 1) {
            set_compile_error(state, "$self can not be assigned, assign to its elements instead");
            return nullptr;
        }
        return result;
    }
    // The last name is only stored under and needs no FETCH: a.b in seven words becomes
    // FETCH_FRAME, position, "a", LIT_AT, position, "b". A single name has three words and takes
    // the FRAME form below, which code_assignment can merge further.
    if (length > 3 && is_plain_name_at(*path, 0) && op_is(*path, 3, FETCH)) {
        append_named_op(*result, FETCH_FRAME, *path, 0);
        append_code_slice(*result, *path, 4, -1);
        return result;
    }
    result->append_op(FRAME);
    append_code(*result, *path);
    return result;
}

Compiled_code* code_write_context_target(Compiled_code* path) {
    Compiled_code* result = new_code();
    // No merge for self is tried, so after $. the word self is an ordinary name.
    result->append_op(WRITE_CTX);
    append_code(*result, *path);
    return result;
}

Compiled_code* code_store_value(Compiled_code* value) {
    value->append_op(STORE);
    return value;
}

Compiled_code* code_store_expression(Compiled_code* expression) {
    Compiled_code* result = new_code();
    result->append_op(ENTER_EXPR);
    append_code(*result, *expression);
    result->append_op(STORE_EXPR);
    return result;
}

Compiled_code* code_store_code(Compiled_code* codes) {
    Compiled_code* result = new_code();
    append_op_code(*result, STORE_CODE, codes);
    return result;
}

namespace {

// The single store opcode for a container opcode, for [...] or (...); 0 when
// the container has none.
Operation direct_store_op(uint32_t container, bool expression) {
    switch (container) {
    case FRAME:
        return expression ? STORE_FRAME_EXPR : STORE_FRAME;
    case WRITE_CTX:
        return expression ? STORE_WRITE_CTX_EXPR : STORE_WRITE_CTX;
    case SELF:
        return expression ? STORE_SELF_EXPR : STORE_SELF;
    default:
        // LIT_AT is no store opcode, so it serves as the answer for none; code_assignment compares
        // with it.
        return LIT_AT;
    }
}

}  // namespace

Compiled_code* code_assignment(Compiled_code* name, Compiled_code* value) {
    size_t value_length = value->count();
    uint32_t last = value_length ? value->op_at(value_length - 1) : OPERATION_COUNT;
    if (last != STORE && last != STORE_EXPR) {
        // STORE_CODE carries its code as an operand, so the container and name come first and the
        // value code follows them unchanged.
        append_code(*name, *value);
        return name;
    }
    Compiled_code* result = new_code();
    // The value is computed before the container and name, so its store opcode is dropped here and
    // added last. With the name FRAME, LIT_AT, position, "a" and the value LIT_AT, position, "x",
    // STORE, eight words become six: the literal "x", then STORE_FRAME, position, "a".
    append_code_slice(*result, *value, 0, (long)value_length - 1);
    Operation direct = name->count() == 4 && op_is(*name, 1, LIT_AT)
                           ? direct_store_op(name->op_at(0), last == STORE_EXPR)
                           : LIT_AT;
    if (direct != LIT_AT) {
        append_named_op(*result, direct, *name, 1);
        return result;
    }
    append_code(*result, *name);
    result->append_op((Operation)last);
    return result;
}

Compiled_code* code_collect_object(Compiled_code* codes) {
    Compiled_code* result = new_code();
    append_op_code(*result, COLLECT_OBJECT, codes);
    return result;
}

Compiled_code* code_collect_text(Compiled_code* codes) {
    Compiled_code* result = new_code();
    append_op_code(*result, COLLECT_TEXT, codes);
    return result;
}

Compiled_code* code_fetch(Compiled_code* name) {
    if (name->count() == 3 && name->op_at(0) == LIT_AT)
        intern_last_name(*name);
    name->append_op(FETCH);
    return name;
}

Compiled_code* code_context_name(Compiled_code* string) {
    Compiled_code* result = new_code();
    result->append_op(READ_CTX);
    append_code(*result, *string);
    return result;
}

Compiled_code* code_fetch_output(Compiled_code* name) {
    name->append_op(FETCH_EMIT);
    return name;
}

Compiled_code* code_name_with_parts(Compiled_code* string, Compiled_code* writes) {
    // The literal part must be emitted ahead of the $ parts, because the name is the text
    // collected from everything written inside.
    replace_first_op(*string, LIT_AT, EMIT_TEXT);
    append_code(*string, *writes);
    return code_collect_text(string);
}

Compiled_code* code_class_prefix(Compile_state& state, Compiled_code* string) {
    if (text_equals(literal_string_at(*string, 0, LIT_AT), "BASE")) {
        VStateless_class* base = state.current_class ? state.current_class->base_class() : nullptr;
        if (!base) {
            set_compile_error(state, "no base class declared");
            return nullptr;
        }
        // BASE is resolved at compile time, so the code carries the real name of the base class.
        set_literal_string(*string, base->name());
    }
    replace_first_op(*string, LIT_AT, CLASS_REF);
    return string;
}

Compiled_code* code_constructor_prefix(Compile_state& state, Compiled_code* prefix) {
    if (!state.in_call_name) {
        set_compile_error(state, ":: not allowed here");
        return nullptr;
    }
    prefix->append_op(CONSTRUCTOR_PREFIX);
    return prefix;
}

Compiled_code* code_expression_parameter(Compiled_code* expression) {
    // A lone literal needs no evaluation and is passed as it is; other expressions are wrapped in
    // a closure.
    if (expression->count() == 3 && expression->op_at(0) == LIT_AT)
        return expression;
    Compiled_code* closure = new_code();
    closure->append_op(ENTER_EXPR);
    append_code(*closure, *expression);
    closure->append_op(EMIT_EXPR);
    Compiled_code* result = new_code();
    append_op_code(*result, MAKE_EXPR_CLOSURE, closure);
    return result;
}

Compiled_code* code_code_parameter(Compiled_code* codes) {
    Compiled_code* result = new_code();
    append_op_code(*result, MAKE_CODE_CLOSURE, codes);
    return result;
}

namespace {

// The form ^Class::name[...]: CLASS_REF, position, class, CONSTRUCTOR_PREFIX,
// LIT_AT, position, constructor name, FETCH.
bool is_constructor_name(const Compiled_code& name) {
    return name.count() == 8 && name.op_at(0) == CLASS_REF && name.op_at(3) == CONSTRUCTOR_PREFIX &&
           name.op_at(4) == LIT_AT && name.op_at(7) == FETCH;
}

}  // namespace

Compiled_code* code_call(Compiled_code* name, Compiled_code* parameters) {
    // A call to rem yields empty code, so its parameters never reach the result.
    if (name->count() == 3 && text_equals(literal_string_at(*name, 0, MAIN_METHOD_REF), "rem"))
        return new_code();
    if (parameters->count() == 3) {
        const String* text = literal_string_at(*parameters, 0, LIT_AT);
        // A single empty text counts as no parameters, and INVOKE or NEW_OBJECT then gets a null
        // code word.
        if (text && text->is_empty())
            parameters = nullptr;
    }
    if (parameters)
        intern_parameter_names(*parameters);
    Compiled_code* result = new_code();
    if (is_constructor_name(*name)) {
        // The eight words of the name plus INVOKE and its operand would be ten; they become six:
        // NEW_OBJECT, position, class, position, constructor name, parameters.
        append_named_op(*result, NEW_OBJECT, *name, 0);
        append_name_slice(*result, *name, 5);
        result->append_code_word(parameters);
        return result;
    }
    append_code(*result, *name);
    append_op_code(*result, INVOKE, parameters);
    return result;
}

Compiled_code* code_call_output(Compiled_code* call) {
    // Empty code comes from rem: it leaves no value, so no EMIT may be appended.
    if (call->is_empty() || replace_first_op(*call, NEW_OBJECT, NEW_OBJECT_EMIT))
        return call;
    replace_last_op_or_append(*call, INVOKE, true, INVOKE_EMIT, EMIT);
    return call;
}

Compiled_code* code_unary(Compiled_code* operand, Operation op) {
    operand->append_op(op);
    return operand;
}

Compiled_code* code_binary(Compiled_code* left, Compiled_code* right, Operation op) {
    append_code(*left, *right);
    left->append_op(op);
    return left;
}

Compiled_code* code_short_circuit(Compiled_code* left, Compiled_code* right, Operation op) {
    // The right side is nested, not appended, so that it can be skipped. op must come directly
    // after this LIT and its operand: lit_holds_code in the dump tells code from a value by that
    // opcode.
    append_op_code(*left, LIT, right);
    left->append_op(op);
    return left;
}

Compiled_code* code_bare_word(Compiled_code* string) {
    literal_to_number(*string);
    return string;
}

Compiled_code* code_quoted_string(Compiled_code* codes) {
    // A string of one piece of text needs no collecting: its EMIT_TEXT turns back into the LIT_AT
    // that code_text_output replaced.
    if (codes->count() == 3 && replace_first_op(*codes, EMIT_TEXT, LIT_AT))
        return codes;
    return code_collect_text(codes);
}
