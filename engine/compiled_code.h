// Compiled_code: the flat array of machine words that script code runs from.
// Every method body and every nested piece an operation takes as a code word
// (parameter lists, {...} blocks, (...) expressions passed as code, bracketed
// values collected as text or as an object, right operands of && and ||) is
// one such array. A word is an opcode, a source position, a literal Value or
// a nested code array; which of these it is follows only from its place after
// an opcode word. Arrays live on the collected heap and are never changed
// once the compiler has finished them.
#ifndef ZORVEL_ENGINE_COMPILED_CODE_H
#define ZORVEL_ENGINE_COMPILED_CODE_H

#include <cstddef>
#include <cstdint>

#include "core/array.h"

class String;
class Value;
class Compiled_code;
class Prepared_code;

// The opcodes, numbered 0 to 74 in this order. The comments give the operand
// words that follow the opcode word.
enum Operation : uint32_t {
    LIT_AT = 0,                 // position, literal: pushes the literal
    MAKE_CODE_CLOSURE = 1,      // code: pushes a code junction over it
    MAKE_EXPR_CLOSURE = 2,      // code: the same without a write context
    LIT = 3,                    // literal or code: pushes the word itself
    FRAME = 4,                  // pushes the method frame
    SELF = 5,                   // pushes self
    READ_CTX = 6,               // pushes the read context
    WRITE_CTX = 7,              // pushes the write context
    CLASS_REF = 8,              // position, literal: pushes the named class
    STORE = 9,                  // pops name, container, value; stores
    STORE_EXPR = 10,            // as STORE, the value as an expression operand
    STORE_CODE = 11,            // code; pops name, container; stores a junction
    EMIT = 12,                  // pops a value and writes it
    EMIT_EXPR = 13,             // pops a value, hands it over as an operand
    EMIT_TEXT = 14,             // position, literal: writes the literal text
    MAIN_METHOD_REF = 15,       // position, literal: a method of MAIN
    FETCH = 16,                 // pops name, container; pushes the element
    FETCH_EMIT = 17,            // pops name, container; writes the element
    FETCH_READ_CTX = 18,        // position, literal
    FETCH_READ_CTX_EMIT = 19,   // position, literal
    FETCH_FRAME = 20,           // position, literal
    FETCH_PATH2 = 21,           // position, literal, position, literal
    FETCH_PATH2_EMIT = 22,      // position, literal, position, literal
    FETCH_INDIRECT = 23,        // position, literal, position, literal
    FETCH_INDIRECT_EMIT = 24,   // position, literal, position, literal
    FETCH_SELF = 25,            // position, literal
    FETCH_SELF_EMIT = 26,       // position, literal
    COLLECT_OBJECT = 27,        // code: runs it, pushes its value or text
    COLLECT_TEXT = 28,          // code: runs it, pushes its text
    CONSTRUCTOR_PREFIX = 29,    // never executed
    NEW_OBJECT = 30,            // position, literal, position, literal, code
    NEW_OBJECT_EMIT = 31,       // as NEW_OBJECT
    ENTER_EXPR = 32,            // sets the in-expression flag
    INVOKE = 33,                // code (may be null); pops the callee
    INVOKE_EMIT = 34,           // as INVOKE, writing the result
    STORE_FRAME_EXPR = 35,      // position, literal; pops a value
    STORE_FRAME = 36,           // position, literal; pops a value
    STORE_WRITE_CTX_EXPR = 37,  // position, literal; pops a value
    STORE_WRITE_CTX = 38,       // position, literal; pops a value
    STORE_SELF_EXPR = 39,       // position, literal; pops a value
    STORE_SELF = 40,            // position, literal; pops a value
    NEGATE = 41,
    BITNOT = 42,
    LNOT = 43,
    IS_DEF = 44,
    URI_IN = 45,
    FILE_TEST = 46,
    DIR_TEST = 47,
    MINUS = 48,
    PLUS = 49,
    TIMES = 50,
    DIVIDE = 51,
    REMAINDER = 52,
    IDIVIDE = 53,
    LSHIFT = 54,
    RSHIFT = 55,
    BITAND = 56,
    BITOR = 57,
    BITXOR = 58,
    AND_THEN = 59,  // pops right code (pushed by LIT), left
    OR_ELSE = 60,   // pops right code (pushed by LIT), left
    LXOR = 61,
    NLT = 62,
    NGT = 63,
    NLE = 64,
    NGE = 65,
    NEQ = 66,
    NNE = 67,
    SLT = 68,
    SGT = 69,
    SLE = 70,
    SGE = 71,
    SEQ = 72,
    SNE = 73,
    TYPE_IS = 74
};

// The number of opcodes; an opcode word at or above it is invalid.
const uint32_t OPERATION_COUNT = 75;

// The name of op as written above ("LIT_AT"), or null for a number that is
// no opcode.
const char* operation_name(uint32_t op);

// What follows an opcode word, in order.
enum Operand_kind { OPERAND_POSITION, OPERAND_LITERAL, OPERAND_CODE, OPERAND_LITERAL_OR_CODE };

// The operand kinds of op (at most 5) into kinds; returns their number. 0 for
// opcodes with no operands and for numbers that are no opcode.
int operation_operands(uint32_t op, Operand_kind kinds[5]);

// A place in the source. The low 32 bits hold bits 0-7 the low 8 bits of the
// file number, bits 8-23 the line, bits 24-31 the column, line and column
// counted from 0 and wrapping at 65536 and 256. The file number's higher bits
// go into the high 32 bits, so that file numbers do not wrap.
struct Source_pos {
    uint64_t word;

    static Source_pos make(unsigned file, unsigned line, unsigned column) {
        uint64_t low = (file & 0xFFu) | ((line & 0xFFFFu) << 8) | ((uint64_t)(column & 0xFFu) << 24);
        return Source_pos{low | ((uint64_t)(file >> 8) << 32)};
    }
    unsigned file() const { return (unsigned)(word & 0xFF) | (unsigned)((word >> 32) << 8); }
    unsigned line() const { return (unsigned)((word >> 8) & 0xFFFF); }
    unsigned column() const { return (unsigned)((word >> 24) & 0xFF); }
};

// One 8-byte word of compiled code. Opcode and position words keep their
// high bits as described above; an opcode is compared through its low 32
// bits.
union Code_word {
    uint64_t number;
    Value* literal;
    Compiled_code* code;

    static Code_word of_op(uint32_t op) { Code_word w; w.number = op; return w; }
    static Code_word of_position(Source_pos pos) { Code_word w; w.number = pos.word; return w; }
    static Code_word of_literal(Value* value) { Code_word w; w.literal = value; return w; }
    static Code_word of_code(Compiled_code* code) { Code_word w; w.code = code; return w; }

    uint32_t op() const { return (uint32_t)(number & 0xFFFFFFFFu); }
    Source_pos position() const { return Source_pos{number}; }
};

// The code array: the program's growable array of words (empty allocates
// nothing; then 3 words; then n + n/32 + 2).
class Compiled_code : public Array<Code_word> {
public:
    Compiled_code() {}

    Compiled_code& append_op(uint32_t op) { push(Code_word::of_op(op)); return *this; }
    Compiled_code& append_position(Source_pos pos) { push(Code_word::of_position(pos)); return *this; }
    Compiled_code& append_literal(Value* value) { push(Code_word::of_literal(value)); return *this; }
    Compiled_code& append_code_word(Compiled_code* code) { push(Code_word::of_code(code)); return *this; }

    // The opcode of word index (its low 32 bits); index below count().
    uint32_t op_at(size_t index) const { return get(index).op(); }

    // The executor's cache beside the words (engine/prepared_code.h): the
    // prepared form once made, and whether the array has run before. The
    // words themselves never change.
    mutable const Prepared_code* prepared = nullptr;
    mutable bool ran_before = false;
};

// A new array of three words: LIT_AT, the position of file, line and column,
// and value.
Compiled_code* make_literal_code(Value* value, unsigned file, unsigned line, unsigned column);

// A new array holding LIT_AT, the position, and a new VString of string.
Compiled_code* make_string_literal_code(const String& string, Source_pos pos);

#endif
