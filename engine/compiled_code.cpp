// The opcode table of compiled code (names and operand layouts) and the
// constructors of literal code arrays.
#include "engine/compiled_code.h"

#include "core/vstring.h"

namespace {

// One row of the opcode table: the name and the operand layout, written as
// one letter per operand word: p position, l literal, c code, x literal or
// code.
struct Operation_row {
    // What operation_name returns.
    const char* name;
    // Empty for an operation without operands. At most five letters, because operation_operands
    // writes one entry for each into an array of five; "plplc" uses them all.
    const char* operands;
};

// Indexed directly by opcode, so the rows must keep the order of the opcode enumeration: a row out
// of place gives one operation the name and layout of another. A missing row still compiles, but
// leaves null pointers in the last one.
const Operation_row operation_rows[OPERATION_COUNT] = {
    {"LIT_AT", "pl"},
    {"MAKE_CODE_CLOSURE", "c"},
    {"MAKE_EXPR_CLOSURE", "c"},
    {"LIT", "x"},
    {"FRAME", ""},
    {"SELF", ""},
    {"READ_CTX", ""},
    {"WRITE_CTX", ""},
    {"CLASS_REF", "pl"},
    {"STORE", ""},
    {"STORE_EXPR", ""},
    {"STORE_CODE", "c"},
    {"EMIT", ""},
    {"EMIT_EXPR", ""},
    {"EMIT_TEXT", "pl"},
    {"MAIN_METHOD_REF", "pl"},
    {"FETCH", ""},
    {"FETCH_EMIT", ""},
    {"FETCH_READ_CTX", "pl"},
    {"FETCH_READ_CTX_EMIT", "pl"},
    {"FETCH_FRAME", "pl"},
    {"FETCH_PATH2", "plpl"},
    {"FETCH_PATH2_EMIT", "plpl"},
    {"FETCH_INDIRECT", "plpl"},
    {"FETCH_INDIRECT_EMIT", "plpl"},
    {"FETCH_SELF", "pl"},
    {"FETCH_SELF_EMIT", "pl"},
    {"COLLECT_OBJECT", "c"},
    {"COLLECT_TEXT", "c"},
    {"CONSTRUCTOR_PREFIX", ""},
    {"NEW_OBJECT", "plplc"},
    {"NEW_OBJECT_EMIT", "plplc"},
    {"ENTER_EXPR", ""},
    {"INVOKE", "c"},
    {"INVOKE_EMIT", "c"},
    {"STORE_FRAME_EXPR", "pl"},
    {"STORE_FRAME", "pl"},
    {"STORE_WRITE_CTX_EXPR", "pl"},
    {"STORE_WRITE_CTX", "pl"},
    {"STORE_SELF_EXPR", "pl"},
    {"STORE_SELF", "pl"},
    {"NEGATE", ""},
    {"BITNOT", ""},
    {"LNOT", ""},
    {"IS_DEF", ""},
    {"URI_IN", ""},
    {"FILE_TEST", ""},
    {"DIR_TEST", ""},
    {"MINUS", ""},
    {"PLUS", ""},
    {"TIMES", ""},
    {"DIVIDE", ""},
    {"REMAINDER", ""},
    {"IDIVIDE", ""},
    {"LSHIFT", ""},
    {"RSHIFT", ""},
    {"BITAND", ""},
    {"BITOR", ""},
    {"BITXOR", ""},
    {"AND_THEN", ""},
    {"OR_ELSE", ""},
    {"LXOR", ""},
    {"NLT", ""},
    {"NGT", ""},
    {"NLE", ""},
    {"NGE", ""},
    {"NEQ", ""},
    {"NNE", ""},
    {"SLT", ""},
    {"SGT", ""},
    {"SLE", ""},
    {"SGE", ""},
    {"SEQ", ""},
    {"SNE", ""},
    {"TYPE_IS", ""},
};

}  // namespace

// Null for a number that is no opcode; op is unsigned, so one comparison covers the range.
const char* operation_name(uint32_t op) {
    if (op >= OPERATION_COUNT)
        return nullptr;
    return operation_rows[op].name;
}

// Fills kinds in operand order and returns how many were written, leaving the others untouched.
// NEW_OBJECT, "plplc", gives position, literal, position, literal, code and returns 5. An unknown
// opcode returns 0, just like an operation without operands; operation_name tells the two apart.
int operation_operands(uint32_t op, Operand_kind kinds[5]) {
    if (op >= OPERATION_COUNT)
        return 0;
    int count = 0;
    for (const char* letter = operation_rows[op].operands; *letter; letter++) {
        switch (*letter) {
        case 'p': kinds[count++] = OPERAND_POSITION; break;
        case 'l': kinds[count++] = OPERAND_LITERAL; break;
        case 'c': kinds[count++] = OPERAND_CODE; break;
        // Reached by 'x', which only LIT uses.
        default: kinds[count++] = OPERAND_LITERAL_OR_CODE; break;
        }
    }
    return count;
}

Compiled_code* make_literal_code(Value* value, unsigned file, unsigned line, unsigned column) {
    Compiled_code* code = new Compiled_code();
    // The operands must be appended in the order of the LIT_AT row, "pl". The result is three
    // words long, the unit in which lists of literal names are stepped through.
    code->append_op(LIT_AT).append_position(Source_pos::make(file, line, column)).append_literal(value);
    return code;
}

// The same three words for a caller that already has a position, with the text wrapped in a new
// VString as the literal.
Compiled_code* make_string_literal_code(const String& string, Source_pos pos) {
    Compiled_code* code = new Compiled_code();
    code->append_op(LIT_AT).append_position(pos).append_literal(new VString(string));
    return code;
}
