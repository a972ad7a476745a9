// Compiled code: the packing of source positions, the growth of code arrays,
// the opcode table, and the readable dump of hand-built code.
#include <string>

#include <gtest/gtest.h>

#include "core/vbool.h"
#include "core/vdouble.h"
#include "core/vstring.h"
#include "engine/code_dump.h"
#include "engine/compiled_code.h"

namespace {

// The code arrays below store literals as pointers, so each text is a heap object that outlives
// the statement building it.
VString* text(const char* chars) { return new VString(*new String(chars, L_CLEAN)); }

}  // namespace

TEST(CompiledCode, SourcePositionPacking) {
    Source_pos pos = Source_pos::make(7, 0x1234, 0x56);
    EXPECT_EQ(pos.word, 0x56123407u);
    EXPECT_EQ(pos.file(), 7u);
    EXPECT_EQ(pos.line(), 0x1234u);
    EXPECT_EQ(pos.column(), 0x56u);

    // Lines and columns wrap; the file number keeps its low 8 bits in place
    // and the rest above the low 32 bits.
    Source_pos wrapped = Source_pos::make(0x1FF, 65536 + 5, 256 + 3);
    // The line is taken modulo 65536 and the column modulo 256, which leaves 5 and 3.
    EXPECT_EQ(wrapped.line(), 5u);
    EXPECT_EQ(wrapped.column(), 3u);
    // 0x1FF is stored as 0xFF in the low byte and 1 above bit 32, and file() has to join the two
    // parts again.
    EXPECT_EQ(wrapped.file(), 0x1FFu);
    EXPECT_EQ(wrapped.word & 0xFF, 0xFFu);
    EXPECT_EQ(wrapped.word >> 32, 1u);
}

TEST(CompiledCode, OpcodeWordsAndGrowth) {
    Compiled_code code;
    EXPECT_EQ(code.allocated(), 0u);
    code.append_op(LIT_AT);
    // The first append makes room for three words. The loop below brings the count to four, one
    // more than fits, and the array grows to five.
    EXPECT_EQ(code.allocated(), 3u);
    for (int index = 0; index < 3; index++)
        code.append_op(TYPE_IS);
    EXPECT_EQ(code.allocated(), 5u);
    // LIT_AT took index 0, so index 1 is the first TYPE_IS. Comparing the full 64-bit number
    // catches stray bits that op() would hide.
    EXPECT_EQ(code.get(1).number, 74u);  // high 32 bits zero
    EXPECT_EQ(sizeof(Code_word), 8u);

    // An opcode is read through the low 32 bits only.
    Code_word word;
    word.number = (uint64_t(1) << 32) | EMIT;
    EXPECT_EQ(word.op(), static_cast<uint32_t>(EMIT));
}

TEST(CompiledCode, OpcodeTable) {
    EXPECT_STREQ(operation_name(0), "LIT_AT");
    EXPECT_STREQ(operation_name(29), "CONSTRUCTOR_PREFIX");
    EXPECT_STREQ(operation_name(74), "TYPE_IS");
    // Opcode 74 is the last one, so 75 is the first value outside the table. 0xFFFFFFFF would be
    // -1 in a signed comparison and slip under an upper bound.
    EXPECT_EQ(operation_name(75), nullptr);
    EXPECT_EQ(operation_name(0xFFFFFFFFu), nullptr);

    // Operand counts by opcode group.
    struct Group {
        int operands;
        std::vector<int> ops;
    };
    std::vector<Group> groups = {
        {0, {4, 5, 6, 7, 9, 10, 12, 13, 16, 17, 29, 32}},
        {1, {1, 2, 3, 11, 27, 28, 33, 34}},
        {2, {0, 8, 14, 15, 18, 19, 20, 25, 26, 35, 36, 37, 38, 39, 40}},
        {4, {21, 22, 23, 24}},
        {5, {30, 31}},
    };
    // Opcodes 41 to 74 take no operands, so they join the first group, which must stay the one for
    // zero operands.
    for (int op = 41; op <= 74; op++)
        groups[0].ops.push_back(op);
    int covered = 0;
    // Five slots match the largest operand count; operation_operands fills them from the front.
    Operand_kind kinds[5];
    for (const Group& group : groups)
        for (int op : group.ops) {
            EXPECT_EQ(operation_operands(op, kinds), group.operands) << operation_name(op);
            covered++;
        }
    // The lists name 41 opcodes and the loop adds 34. An opcode put in two groups would already
    // fail one of the operand checks.
    EXPECT_EQ(covered, 75);
    // The array is reused between calls, so ASSERT stops the test before kinds left by an earlier
    // call could be read.
    ASSERT_EQ(operation_operands(NEW_OBJECT, kinds), 5);
    EXPECT_EQ(kinds[0], OPERAND_POSITION);
    EXPECT_EQ(kinds[3], OPERAND_LITERAL);
    EXPECT_EQ(kinds[4], OPERAND_CODE);
    ASSERT_EQ(operation_operands(LIT, kinds), 1);
    EXPECT_EQ(kinds[0], OPERAND_LITERAL_OR_CODE);
}

TEST(CompiledCode, LiteralCode) {
    Compiled_code* code = make_literal_code(text("hi"), 2, 4, 6);
    ASSERT_EQ(code->count(), 3u);
    EXPECT_EQ(code->op_at(0), static_cast<uint32_t>(LIT_AT));
    EXPECT_EQ(dump_code(*code), "LIT_AT 2/5:7 \"hi\"\n");
}

TEST(CompiledCode, DumpOfHandBuiltCode) {
    Compiled_code* params = new Compiled_code();
    // The text holds a quote, a newline, a tab and a control character, one for each escape form
    // expected in the dump.
    params->append_op(LIT_AT).append_position(Source_pos::make(0, 0, 5)).append_literal(text("a\"b\n\t\x01"));
    params->append_op(MAKE_EXPR_CLOSURE).append_code_word(nullptr);

    Compiled_code* right = new Compiled_code();
    right->append_op(LIT_AT).append_position(Source_pos::make(0, 0, 0)).append_literal(&VBool::get(true));

    Compiled_code code;
    code.append_op(EMIT_TEXT).append_position(Source_pos::make(0, 0, 0)).append_literal(text("text"));
    // One opcode is followed by two position and literal pairs, and the dump prints all four
    // operands on its line.
    code.append_op(FETCH_PATH2)
        .append_position(Source_pos::make(0, 1, 1))
        .append_literal(text("a"))
        .append_position(Source_pos::make(0, 1, 3))
        .append_literal(text("b"));
    // Nested code is dumped in braces, indented by two spaces, while a null code pointer prints as
    // null.
    code.append_op(INVOKE_EMIT).append_code_word(params);
    code.append_op(INVOKE).append_code_word(nullptr);
    code.append_op(LIT_AT).append_position(Source_pos::make(0, 2, 0)).append_literal(new VDouble(2.5));
    // The operand of LIT may be code or a plain literal. Both forms appear here, since the dump
    // has to tell them apart from the word alone.
    code.append_op(LIT).append_code_word(right);
    code.append_op(AND_THEN);
    code.append_op(LIT).append_literal(text("v"));
    code.append_op(STORE);

    EXPECT_EQ(dump_code(code),
              "EMIT_TEXT 1:1 \"text\"\n"
              "FETCH_PATH2 2:2 \"a\" 2:4 \"b\"\n"
              "INVOKE_EMIT {\n"
              "  LIT_AT 1:6 \"a\\\"b\\n\\t\\x01\"\n"
              "  MAKE_EXPR_CLOSURE null\n"
              "}\n"
              "INVOKE null\n"
              "LIT_AT 3:1 double(2.5)\n"
              "LIT {\n"
              "  LIT_AT 1:1 bool(true)\n"
              "}\n"
              "AND_THEN\n"
              "LIT \"v\"\n"
              "STORE\n");

    // Rewriting the opcode word of EMIT_TEXT keeps every other word.
    code.set(0, Code_word::of_op(LIT_AT));
    // Nineteen characters cover the first line, its newline and the F of FETCH_PATH2, so the next
    // instruction still starts at the same word.
    EXPECT_EQ(dump_code(code).substr(0, 19), "LIT_AT 1:1 \"text\"\nF");
}

TEST(CompiledCode, DumpOfBrokenCodeStaysReadable) {
    Compiled_code code;
    // No opcode has the number 99; it is printed with a question mark and the dump goes on with
    // the next word.
    code.append_op(99);
    // FETCH_SELF takes another operand after its position, but the array ends there, so the dump
    // must print a marker and not read on.
    code.append_op(FETCH_SELF).append_position(Source_pos::make(0, 0, 0));
    EXPECT_EQ(dump_code(code), "?99\nFETCH_SELF 1:1 <missing>\n");
    EXPECT_EQ(dump_code(Compiled_code()), "");
}
