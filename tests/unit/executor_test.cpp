// The executor: expression operators (results, conversion order, zero
// divisors, NaN, shifts, short-circuit logic), element reads and stores,
// collected values, the trace an exception leaves, the loop-skip and
// interruption checks after calls, invalid opcodes and constructions.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/exception.h"
#include "core/vbool.h"
#include "core/vdouble.h"
#include "core/vhash.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/compile.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/request.h"
#include "engine/vclass.h"
#include "code_builder.h"
#include "thrown_exception.h"

namespace {

struct Executor : Request_fixture {
    // Runs code and gives the value it left on the stack, written as text
    // ("true" and "false" for bools).
    std::string value_of(Code& code) {
        run(code);
        Value& top = request.stack().pop();
        // Bools become words here so that a case table can hold its expectations as text alone:
        // LXOR of 1 and 0 is "true", PLUS of 1 and 1 is "2".
        if (top.holds_bool())
            return top.to_bool() ? "true" : "false";
        return top.string_or_throw().flatten();
    }
};

// left op right, the result left on the stack.
Code& binary(Value* left, Value* right, uint32_t opcode) {
    // The left operand is pushed first, so the right one lies on top when the opcode runs: 7 and 2
    // with MINUS give 5. The array is allocated because the reference outlives this function.
    return (new Code())->value(left).value(right).op(opcode);
}

Value* d(double value) { return new VDouble(value); }
Value* i(int value) { return new VInt(value); }
Value* s(const char* chars) { return new VString(text(chars)); }

}  // namespace

TEST_F(Executor, ArithmeticBitAndComparisonResults) {
    // Integer division truncates toward zero, so -7 by 2 is -3, and INT32_MIN by -1 wraps back to
    // itself. A shift count is taken modulo 32: 33 acts as 1 and gives 2. The same "10" and "9"
    // are compared as numbers by NLT (10 < 9 is false) and as text by SLT ("1" sorts before "9").
    // With NaN each numeric comparison listed is false except NNE.
    struct Case {
        Value* left;
        Value* right;
        uint32_t opcode;
        const char* written;
    } cases[] = {
        {d(1), d(1), PLUS, "2"},
        {d(7), d(2), MINUS, "5"},
        {d(3), d(4), TIMES, "12"},
        {d(7), d(2), DIVIDE, "3.5"},
        {d(7), d(3), REMAINDER, "1"},
        {d(7), d(2), IDIVIDE, "3"},
        {d(-7), d(2), IDIVIDE, "-3"},
        {i(INT32_MIN), i(-1), IDIVIDE, "-2147483648"},
        {d(1), d(33), LSHIFT, "2"},
        {d(-8), d(1), RSHIFT, "-4"},
        {d(12), d(10), BITAND, "8"},
        {d(12), d(3), BITOR, "15"},
        {d(12), d(10), BITXOR, "6"},
        {s("10"), s("9"), NLT, "false"},
        {s("10"), s("9"), SLT, "true"},
        {s("b"), s("a"), SGT, "true"},
        {s("a"), s("a"), SEQ, "true"},
        {s("a"), s("b"), SNE, "true"},
        {d(2), d(2), NLE, "true"},
        {d(2), d(2), NNE, "false"},
        {d(NAN), d(1), NEQ, "false"},
        {d(NAN), d(NAN), NLT, "false"},
        {d(NAN), d(1), NGE, "false"},
        {d(NAN), d(1), NNE, "true"},
        {d(1), d(0), LXOR, "true"},
        {d(1), d(1), LXOR, "false"},
        {s("x"), s("string"), TYPE_IS, "true"},
        {s("x"), s("int"), TYPE_IS, "false"},
    };
    for (const Case& c : cases) {
        // The cases share one check, so a failure message needs the opcode's name and the expected
        // text to show which row broke.
        SCOPED_TRACE(operation_name(c.opcode));
        SCOPED_TRACE(c.written);
        EXPECT_EQ(value_of(binary(c.left, c.right, c.opcode)), c.written);
    }
}

TEST_F(Executor, UnaryOperators) {
    // Complementing 0 sets all the bits, which reads as -1. IS_DEF is not a test for truth: the
    // number 0 is defined, the empty string is not.
    struct Case {
        Value* operand;
        uint32_t opcode;
        const char* written;
    } cases[] = {
        {d(0), BITNOT, "-1"}, {d(5), NEGATE, "-5"}, {d(0), LNOT, "true"},
        {s(""), IS_DEF, "false"}, {s("a"), IS_DEF, "true"}, {d(0), IS_DEF, "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(operation_name(c.opcode));
        // The temporary Code lives until the end of the full expression, long enough for value_of
        // to run it.
        EXPECT_EQ(value_of(Code().value(c.operand).op(c.opcode)), c.written);
    }
}

TEST_F(Executor, BitComplementIsADouble) {
    Code code;
    // The text "-1" would look the same for an int, so the type is asked: the complement stays on
    // the stack below the name that TYPE_IS compares with.
    code.num(0).op(BITNOT).str("double").op(TYPE_IS);
    EXPECT_EQ(value_of(code), "true");
}

TEST_F(Executor, ZeroDivisorsFail) {
    // Negative zero equals zero in a comparison, so it must fail too instead of giving an
    // infinity. IDIVIDE shares the comment of DIVIDE, while REMAINDER has its own; the exception
    // type is the same for all.
    struct Case {
        uint32_t opcode;
        double divisor;
        const char* comment;
    } cases[] = {
        {DIVIDE, 0, "Division by zero"},
        {DIVIDE, -0.0, "Division by zero"},
        {REMAINDER, 0, "Modulus by zero"},
        {IDIVIDE, 0, "Division by zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        Exception e = run_failing(binary(d(1), d(c.divisor), c.opcode));
        EXPECT_STREQ(e.type(), "number.zerodivision");
        EXPECT_STREQ(e.comment(), c.comment);
    }
}

TEST_F(Executor, ComparisonsConvertTheRightOperandFirst) {
    // "x" is no number and MAIN has no numerical value: the first converted
    // operand names the error
    Exception e = run_failing(binary(s("x"), &main_class, NLT));
    EXPECT_NE(std::string(e.comment()).find("MAIN"), std::string::npos) << e.comment();
    // Arithmetic goes the other way round: MAIN is now on the left and "x", also no number, on the
    // right, so an error naming MAIN shows that the left was converted first.
    e = run_failing(binary(&main_class, s("x"), MINUS));
    EXPECT_NE(std::string(e.comment()).find("MAIN"), std::string::npos) << e.comment();
    // As text "x" is fine, so only MAIN can fail here; this checks the wording of the string
    // error, not the order.
    e = run_failing(binary(s("x"), &main_class, SLT));
    EXPECT_STREQ(e.comment(), "is 'MAIN', it has no string representation");
}

// Counts its calls: shows whether short-circuited code ran.
int marker_calls = 0;
void count_call(Request& request, Call_params&) {
    ++marker_calls;
    // The result is true so that it decides the outcome when the right side runs: 1 AND_THEN and 0
    // OR_ELSE both become "true" through it.
    request.write_result(VBool::get(true));
}

TEST_F(Executor, LogicalOperatorsRunTheirRightCodeOnlyWhenNeeded) {
    add("mark", *Method::new_native(Method::CT_ANY, count_call, 0, 0, Method::CO_OWN_FRAME));
    // LIT pushes this code array itself without running it; the logical opcode then decides
    // whether to run it. The four cases share the one array.
    Code& right = *new Code();
    right.at(MAIN_METHOD_REF, "mark").with(INVOKE, nullptr);
    struct Case {
        double left;
        uint32_t opcode;
        const char* written;
        int calls;
    } cases[] = {
        {0, AND_THEN, "false", 0},
        {1, AND_THEN, "true", 1},
        {1, OR_ELSE, "true", 0},
        {0, OR_ELSE, "true", 1},
    };
    for (const Case& c : cases) {
        // The counter is global, so it has to start from 0 in each case for calls to mean this
        // case alone.
        marker_calls = 0;
        Code code;
        code.num(c.left).with(LIT, &right).op(c.opcode);
        EXPECT_EQ(value_of(code), c.written);
        EXPECT_EQ(marker_calls, c.calls);
    }
}

TEST_F(Executor, UriAndFileTests) {
    // URI_IN asks whether the URI begins with the operand. The third operand below is longer than
    // the URI and starts with all of it, which must still be false.
    request.set_uri(&text("/docs/page.html"));
    EXPECT_EQ(value_of(Code().str("/docs").op(URI_IN)), "true");
    EXPECT_EQ(value_of(Code().str("/other").op(URI_IN)), "false");
    EXPECT_EQ(value_of(Code().str("/docs/page.html/x").op(URI_IN)), "false");
    request.set_document_root(&text(""));
    // A directory passes DIR_TEST but not FILE_TEST. The file under /proc reports a size of 0 and
    // still has to count as a file.
    EXPECT_EQ(value_of(Code().str("/tmp").op(DIR_TEST)), "true");
    EXPECT_EQ(value_of(Code().str("/tmp").op(FILE_TEST)), "false");
    EXPECT_EQ(value_of(Code().str("/proc/self/status").op(FILE_TEST)), "true");
}

TEST_F(Executor, StoresAndReadsVariables) {
    Code code;
    // The output "one2vvw" is built in order: "one" from x, 2 from y, "v" twice from the hash, "w"
    // from z.
    code.str("one").at(STORE_FRAME, "x").at(FETCH_READ_CTX_EMIT, "x");
    code.num(2).at(STORE_SELF_EXPR, "y").at(FETCH_SELF_EMIT, "y");
    // $h.k[v] through STORE, then $h.k and $h.$n
    code.with(COLLECT_OBJECT, &(new Code())->str("v").at(STORE_WRITE_CTX, "k")).at(STORE_FRAME, "h");
    code.at2(FETCH_PATH2_EMIT, "h", "k");
    // n holds "k", so reading h through n finds the same element as the direct path above: "v"
    // again.
    code.str("k").at(STORE_FRAME, "n").at2(FETCH_INDIRECT_EMIT, "h", "n");
    // STORE takes three things, pushed as value, context, name. The generic read takes only
    // context and name.
    code.str("w").op(READ_CTX).str("z").op(STORE).op(READ_CTX).str("z").op(FETCH_EMIT);
    // Reading an unknown name writes nothing and does not fail, so the output ends with the "w".
    code.at(FETCH_READ_CTX_EMIT, "missing");
    EXPECT_EQ(run(code), "one2vvw");
    // without the locals option a variable that is no local is a field of self
    EXPECT_EQ(main_class.read_element(text("x"))->to_string()->flatten(), std::string("one"));
}

TEST_F(Executor, WriteContextStoresOutsideBracketsFail) {
    // Neither array runs inside COLLECT_OBJECT, so there is no object to write into. The bare
    // WRITE_CTX and the combined store must report this alike.
    for (Code* code : {&(new Code())->op(WRITE_CTX), &(new Code())->str("v").at(STORE_WRITE_CTX, "k")}) {
        Exception e = run_failing(*code);
        EXPECT_STREQ(e.comment(), "$.name outside of $name[...]");
    }
}

TEST_F(Executor, CollectsTextAndObjects) {
    Code text_code;
    // Several writes are joined into one text, the number included: "a" and 1 give "a1".
    text_code.with(COLLECT_TEXT, &(new Code())->at(EMIT_TEXT, "a").num(1).op(EMIT)).op(EMIT);
    EXPECT_EQ(run(text_code), "a1");
    Code lone;
    // A single written value is not turned into text, so the hash is still a hash after
    // collecting.
    lone.with(COLLECT_OBJECT, &(new Code())->value(new VHash()).op(EMIT)).str("hash").op(TYPE_IS);
    EXPECT_EQ(value_of(lone), "true");
    // a string written alone stays that very value
    Value* string = s("same");
    run(Code().with(COLLECT_OBJECT, &(new Code())->value(string).op(EMIT)));
    // Compares addresses: an equal copy of the string would fail.
    EXPECT_EQ(&request.stack().pop(), string);
}

TEST_F(Executor, TextAfterEmitTextIsReplacedByLiteralWhenRewritten) {
    Code code;
    code.at(EMIT_TEXT, "x");
    // Only the opcode word is replaced. This works because EMIT_TEXT and LIT_AT are followed by
    // the same operand words, a position and a literal. The text then lands on the stack instead
    // of in the output, and the added EMIT writes it.
    code.words->set(0, Code_word::of_op(LIT_AT));
    code.op(EMIT);
    EXPECT_EQ(run(code), "x");
}

TEST_F(Executor, InvalidOpcodesFailWithoutType) {
    for (uint32_t opcode : {29u, 75u, 1000u}) {
        Exception e = run_failing(Code().op(opcode));
        // The type must be a null pointer, not an empty text; only the comment carries the number,
        // as in "invalid opcode 29".
        EXPECT_EQ(e.type(), nullptr);
        EXPECT_EQ(std::string(e.comment()), "invalid opcode " + std::to_string(opcode));
    }
}

TEST_F(Executor, CallingWhatIsNoMethodFails) {
    // The fetch of an unknown name succeeds and the failure comes from INVOKE, with a comment of
    // its own. A value that exists but cannot be called is reported by its type, and num makes a
    // double.
    Exception e = run_failing(Code().at(FETCH_READ_CTX, "nothing").with(INVOKE, nullptr));
    EXPECT_STREQ(e.comment(), "undefined method");
    e = run_failing(Code().num(1).with(INVOKE, nullptr));
    EXPECT_STREQ(e.comment(), "is 'double', not a method or junction, can not call it");
}

TEST_F(Executor, ExceptionLeavesOneTraceEntryPerLevel) {
    Code& inner = *new Code();
    inner.num(1).at(FETCH_READ_CTX, "inner", 7).op(DIVIDE);
    add("inner", script_method(inner));
    Code& middle = *new Code();
    middle.at(MAIN_METHOD_REF, "inner", 5).with(INVOKE_EMIT, nullptr);
    add("middle", script_method(middle));
    Code outer;
    outer.at(MAIN_METHOD_REF, "middle", 3).with(INVOKE_EMIT, nullptr);
    run_failing(outer);
    Trace_stack& trace = request.trace();
    ASSERT_EQ(trace.count(), 3u);
    EXPECT_STREQ(trace.get(0).name->flatten(), "inner");
    EXPECT_EQ(trace.get(0).position.line(), 7u);
    EXPECT_STREQ(trace.get(1).name->flatten(), "inner");
    EXPECT_EQ(trace.get(1).position.line(), 5u);
    EXPECT_STREQ(trace.get(2).name->flatten(), "middle");
}

// These two natives only set a flag on the request and return normally; the executor has to look
// at it after the call.
void set_break(Request& request, Call_params&) { request.set_loop_skip(Request::SKIP_BREAK); }
void interrupt(Request& request, Call_params&) { request.set_interrupted(); }

TEST_F(Executor, LoopSkipEndsEveryArrayUpToTheLoop) {
    add("break", *Method::new_native(Method::CT_ANY, set_break, 0, 0, Method::CO_WITHOUT_FRAME));
    Code& inner = *new Code();
    inner.at(EMIT_TEXT, "a").at(MAIN_METHOD_REF, "break").with(INVOKE_EMIT, nullptr).at(EMIT_TEXT, "b");
    add("inner", script_method(inner));
    Code outer;
    outer.at(MAIN_METHOD_REF, "inner").with(INVOKE_EMIT, nullptr).at(EMIT_TEXT, "c");
    // The flag set in the native ends inner before "b" and then outer before "c". Text already
    // written stays, and no exception is raised.
    EXPECT_EQ(run(outer), "a");
    // No loop ran here to consume the flag, so it is still set when the outermost array has ended.
    EXPECT_EQ(request.loop_skip(), Request::SKIP_BREAK);
}

TEST_F(Executor, InterruptionIsSeenAfterACall) {
    add("stop", *Method::new_native(Method::CT_ANY, interrupt, 0, 0, Method::CO_WITHOUT_FRAME));
    Code code;
    code.at(MAIN_METHOD_REF, "stop").with(INVOKE_EMIT, nullptr).at(EMIT_TEXT, "after");
    Exception e = run_failing(code);
    EXPECT_STREQ(e.type(), "zorvel.interrupted");
    EXPECT_STREQ(e.comment(), "execution stopped");
    // Raising the exception clears the flag; otherwise the next call on this request would be
    // stopped as well.
    EXPECT_FALSE(request.interrupted());
}

TEST_F(Executor, MainMethodWinsOverTheReadContext) {
    Code& body = *new Code();
    body.at(EMIT_TEXT, "method");
    add("m", script_method(body));
    Code code;
    // The name m is both a variable holding "value" and a method of MAIN. MAIN_METHOD_REF must
    // find the method first, or the call would fail on a string.
    code.str("value").at(STORE_FRAME, "m").at(MAIN_METHOD_REF, "m").with(INVOKE_EMIT, nullptr);
    EXPECT_EQ(run(code), "method");
}

TEST_F(Executor, ConstructsObjects) {
    VClass& point = *new VClass(&text("point"));
    request.put_class(point);
    Code& create = *new Code();
    // a constructor's text is dropped: its result is the object
    create.at(FETCH_READ_CTX, "x").at(STORE_SELF, "x").at(EMIT_TEXT, "dropped");
    point.put_method(text("create"), &script_method(create, {"x"}));
    Code code;
    // The argument code pushes "5", which becomes parameter x; the constructor copies it into the
    // object's own field x. Reading it back through p gives "5", without the word "dropped".
    code.new_object("point", "create", &(new Code())->str("5"), false).at(STORE_FRAME, "p");
    code.at2(FETCH_PATH2_EMIT, "p", "x");
    EXPECT_EQ(run(code), "5");

    Exception e = run_failing(Code().new_object("nowhere", "create", nullptr, false));
    EXPECT_STREQ(e.comment(), "class is undefined");
    e = run_failing(Code().new_object("point", "missing", nullptr, false));
    EXPECT_STREQ(e.comment(), "constructor must be declared in class 'point'");
    // The body and parameters equal those of the working constructor, so only the static call type
    // can cause the refusal.
    Method& static_create = script_method(create, {"x"});
    static_create.call_type = Method::CT_STATIC;
    point.put_method(text("make"), &static_create);
    e = run_failing(Code().new_object("point", "make", nullptr, false));
    EXPECT_STREQ(e.comment(), "method is static and can not be used as constructor");
}

TEST_F(Executor, StoredCodeRunsEachTimeItIsRead) {
    Code code;
    // STORE_CODE keeps the array unrun under the name, so storing writes nothing. Each of the two
    // reads below runs it afresh, giving the text twice.
    code.op(READ_CTX).str("block").with(STORE_CODE, &(new Code())->at(EMIT_TEXT, "in block"));
    code.at(FETCH_READ_CTX_EMIT, "block").at(FETCH_READ_CTX_EMIT, "block");
    EXPECT_EQ(run(code), "in blockin block");
}

TEST_F(Executor, MethodFileIsTheFirstPositionWithAFile) {
    unsigned number = request.register_file(text("/site/page.z"));
    EXPECT_EQ(number, 2u);
    Code code;
    // The search has to step over FRAME, which has no operands, and over COLLECT_TEXT with its
    // null operand before it reaches the first position, that of EMIT_TEXT.
    code.op(FRAME).with(COLLECT_TEXT, nullptr).at(EMIT_TEXT, "x");
    EXPECT_STREQ(request.method_file(script_method(code))->flatten(), "/site/page.z");
    // A native method has no code to search, so the answer is null.
    EXPECT_EQ(request.method_file(*Method::new_native(Method::CT_ANY, interrupt, 0, 0, Method::CO_OWN_FRAME)),
              nullptr);
    Code unknown;
    // The words are put together by hand to get a position whose file number is 0; it names no
    // file, so the result is null although a position exists.
    unknown.words->append_op(LIT_AT).append_position(Source_pos::make(0, 3, 0)).append_literal(s("a"));
    EXPECT_EQ(request.method_file(script_method(unknown)), nullptr);
}

namespace {

// Compiles source into a fresh MAIN of a fresh request and runs its main.
std::string run_source(const char* source) { return Compiled_script(source).run_main(); }

}  // namespace

TEST(CompiledScripts, RunWithTheirExpressionsCallsAndObjects) {
    // The four leading blanks in the second case are the spaces between the assignments, which are
    // output like any text. In the third, 10 < 9 gives 0, the text comparison lt gives 1, and the
    // undefined calls would fail if the logical operators ran them. A parameter left out, as b in
    // ^f[x], writes nothing.
    struct Case {
        const char* source;
        const char* written;
    } cases[] = {
        {"@main[]\n$x(1+1)$x", "2"},
        {"@main[]\n$x(7\\2) $y(-7\\2) $z(~0) $w(1<<33) $v(-8>>1)$x $y $z $w $v", "    3 -3 -1 2 -4"},
        {"@main[]\n$x((10 < 9) + 0)$y((10 lt 9) + 0)$z((0 && ^undefined[]) + (1 || ^undefined[]))$x $y $z",
         "0 1 1"},
        {"@twice[n]\n$result($n*2)\n@main[]\n^twice(3)", "6"},
        {"@f[a;b]\n[$a|$b]\n@main[]\n^f[x]^f[x;y]", "[x|][x|y]"},
        {"@CLASS\npoint\n@create[x]\n$self.x[$x]\n@show[]\n<$self.x>\n"
         "@CLASS\nMAIN\n@main[]\n$p[^point::create[5]]^p.show[]",
         "<5>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(run_source(c.source), c.written);
    }
}
