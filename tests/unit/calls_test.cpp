// Calls: call-type and parameter-count checks with their messages,
// parameter binding with the rest parameter, the $result rules and what a
// method learns from its first call, the recursion guard, getters and
// setters with their declaration checks, dead code junctions, and the
// calls the request road makes by name.
#include <string>

#include <gtest/gtest.h>

#include "core/exception.h"
#include "core/vdouble.h"
#include "core/vhash.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/request.h"
#include "engine/vclass.h"
#include "engine/vobject.h"
#include "code_builder.h"
#include "thrown_exception.h"

namespace {

// Each test assembles instruction words with the code builder, adds them as methods to the main
// class or to a class of its own, and runs a piece of code as main. Results are checked through
// the output text, the exception that came out, or fields left in the main class, which outlive
// the run. Runs within one test share the request and its classes, so what a method learned or
// stored in one run is seen by the next.
typedef Request_fixture Calls;

// Used where the count check must refuse the call before the body runs.
void do_nothing(Request&, Call_params&) {}

void write_count(Request& request, Call_params& params) {
    std::string count = std::to_string(params.count());
    String& written = *new String();
    // The digits live in a local string that ends with this function, so the result needs its own
    // copy of them.
    written.append_cstr_copy(count.c_str(), count.size(), L_CLEAN);
    request.write_result(*new VString(written));
}

}  // namespace

TEST_F(Calls, CallTypeIsChecked) {
    VClass& point = *new VClass(&text("point"));
    request.put_class(point);
    Method& static_method = script_method(*new Code());
    static_method.call_type = Method::CT_STATIC;
    point.put_method(text("s"), &static_method);
    Method& dynamic_method = script_method(*new Code());
    dynamic_method.call_type = Method::CT_DYNAMIC;
    point.put_method(text("d"), &dynamic_method);
    point.put_method(text("create"), &script_method(*new Code()));

    Code object_call;
    object_call.new_object("point", "create", nullptr, false);
    // Stores the new object in p, then reads s through p, so the static method is reached by way
    // of an object.
    object_call.at(STORE_FRAME, "p").at2(FETCH_PATH2, "p", "s").with(INVOKE_EMIT, nullptr);
    Exception e = run_failing(object_call);
    EXPECT_STREQ(e.comment(), "is not allowed to be called dynamically");
    EXPECT_STREQ(e.type(), "zorvel.runtime");

    Code class_call;
    // Here the method is fetched from the class itself with no object involved, which a dynamic
    // method must refuse.
    class_call.at(CLASS_REF, "point").str("d").op(FETCH).with(INVOKE_EMIT, nullptr);
    e = run_failing(class_call);
    EXPECT_STREQ(e.comment(), "is not allowed to be called statically");
}

TEST_F(Calls, NativeParameterCounts) {
    add("one_or_two", *Method::new_native(Method::CT_ANY, write_count, 1, 2, Method::CO_OWN_FRAME));
    // The two calls write "1" and "2" next to each other; the expected text is not the number
    // twelve.
    EXPECT_EQ(run(Code().call("one_or_two", {"a"}).call("one_or_two", {"a", "b"})), "12");
    Exception e = run_failing(Code().call("one_or_two", {}));
    EXPECT_STREQ(e.comment(), "native method of MAIN (MAIN) accepts minimum 1 parameter(s) (0 present)");
    e = run_failing(Code().call("one_or_two", {"a", "b", "c"}));
    EXPECT_STREQ(e.comment(), "native method of MAIN (MAIN) accepts maximum 2 parameter(s) (3 present)");
    // a native run without a frame is counted the same way
    add("direct", *Method::new_native(Method::CT_ANY, do_nothing, 1, 1, Method::CO_WITHOUT_FRAME));
    e = run_failing(Code().call("direct", {}));
    EXPECT_STREQ(e.comment(), "native method of MAIN (MAIN) accepts minimum 1 parameter(s) (0 present)");
}

TEST_F(Calls, ScriptParametersBindByName) {
    Code& body = *new Code();
    body.at(EMIT_TEXT, "[").at(FETCH_READ_CTX_EMIT, "a").at(EMIT_TEXT, "|").at(FETCH_READ_CTX_EMIT, "b");
    // A parameter is gone once the method returns, so the type test is kept in a field of self,
    // here the main class, where the checks below can read it.
    body.at(FETCH_READ_CTX, "b").str("void").op(TYPE_IS).at(STORE_SELF, "b_is_void").at(EMIT_TEXT, "]");
    add("pair", script_method(body, {"a", "b"}));
    // The omitted b is bound to void, which prints as nothing, rather than being an error. Only
    // too many parameters are refused.
    EXPECT_EQ(run(Code().call("pair", {"x"})), "[x|]");
    EXPECT_TRUE(main_class.read_element(text("b_is_void"))->to_bool());
    EXPECT_EQ(run(Code().call("pair", {"x", "y"})), "[x|y]");
    EXPECT_FALSE(main_class.read_element(text("b_is_void"))->to_bool());
    Exception e = run_failing(Code().call("pair", {"x", "y", "z"}));
    EXPECT_STREQ(e.comment(), "method of MAIN (MAIN) accepts maximum 2 parameter(s) (3 present)");
}

TEST_F(Calls, RestParameterCollectsTheOthersInOrder) {
    Code& check = *new Code();
    // With a, b, c, d passed, the first goes to the named parameter and the others get keys 0, 1
    // and 2. Printing a, rest.0 and rest.2 therefore gives "abd".
    check.at(FETCH_READ_CTX_EMIT, "a").at2(FETCH_PATH2_EMIT, "rest", "0").at2(FETCH_PATH2_EMIT, "rest", "2");
    check.at(FETCH_READ_CTX, "rest").at(STORE_SELF, "rest_seen");
    Method& method = script_method(check, {"a"});
    method.rest_param = &text("rest");
    add("rest", method);
    EXPECT_EQ(run(Code().call("rest", {"a", "b", "c", "d"})), "abd");
    // The cast is unchecked and relies on the rest parameter being bound as a hash.
    const HashStringValue& rest = static_cast<VHash*>(main_class.read_element(text("rest_seen")))->elements();
    std::string keys;
    rest.for_each([&](CORD key, Value*) { keys += CORD_to_const_char_star(key, CORD_len(key)); });
    EXPECT_EQ(keys, "012");
}

TEST_F(Calls, NumbersBoundFromLiteralsAreFreshValues) {
    // The same object sits in the instruction words on every run, so a method that kept it would
    // share its value with the code. Binding must hand out a new number instead.
    VDouble& literal = *new VDouble(1);
    Code& body = *new Code();
    body.at(FETCH_READ_CTX, "n");
    // No local named kept is declared, so the store lands in the main class and can be read after
    // the run.
    body.at(STORE_FRAME, "kept");
    add("keep", script_method(body, {"n"}));
    Code code;
    code.at(MAIN_METHOD_REF, "keep").with(INVOKE_EMIT, &(new Code())->value(&literal));
    run(code);
    Value* kept = main_class.read_element(text("kept"));
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, &literal);
    EXPECT_EQ(kept->to_double(), 1);

    Value* seen = nullptr;
    // A lambda passed as a plain function pointer can not capture, so it reaches the local through
    // this static pointer.
    static Value** seen_slot;
    seen_slot = &seen;
    add("native", *Method::new_native(Method::CT_ANY, [](Request&, Call_params& params) { *seen_slot = &params[0]; },
                                      1, 1, Method::CO_WITHOUT_FRAME));
    Code native_call;
    native_call.at(MAIN_METHOD_REF, "native").with(INVOKE_EMIT, &(new Code())->value(&literal));
    run(native_call);
    // Natives that run without a frame must get a fresh number as well, not the literal.
    EXPECT_NE(seen, &literal);
    EXPECT_EQ(seen->to_double(), 1);
}

TEST_F(Calls, ResultIsTheValueOfResultAndDropsLaterText) {
    Code& body = *new Code();
    body.str("value").at(STORE_FRAME, "result").at(EMIT_TEXT, "dropped");
    Method& method = add("f", script_method(body));
    EXPECT_EQ(run(Code().call("f", {}).call("f", {})), "valuevalue");
    // The method starts without this knowledge; running it has recorded that it sets $result.
    EXPECT_EQ(method.result_usage, Method::RU_SETS_RESULT);
}

TEST_F(Calls, MethodWithoutResultWritesIntoItsCallerAfterItsFirstCall) {
    Code& body = *new Code();
    body.at(EMIT_TEXT, "text");
    Method& method = add("f", script_method(body));
    EXPECT_EQ(run(Code().call("f", {})), "text");
    EXPECT_EQ(method.result_usage, Method::RU_NO_RESULT);
    // The first call found no $result, so later calls skip the separate buffer and write straight
    // to the caller. The double call below checks that the text is the same on that road.
    EXPECT_EQ(method.call_optimization, Method::CO_INTO_CALLER);
    EXPECT_EQ(run(Code().call("f", {}).call("f", {})), "texttext");

    // a $result written later is a field of self
    Code& late = *new Code();
    late.str("r").at(STORE_FRAME, "result").at(EMIT_TEXT, "written");
    // Swapping only the words keeps what the first call recorded, so the method is still run as
    // one without a result. That makes the text the output, and $result an ordinary field.
    method.code = late.words;
    EXPECT_EQ(run(Code().call("f", {})), "written");
    EXPECT_STREQ(main_class.read_element(text("result"))->to_string()->flatten(), "r");
}

TEST_F(Calls, ResultUsageOneGivesVoidWhenResultIsNotSet) {
    Code& set_result = *new Code();
    set_result.at(EMIT_TEXT, "x");
    Method& method = add("f", script_method(set_result));
    // Set by hand before the first call, so the emitted "x" is dropped although nothing ever
    // stores $result. The call then yields void, which is not defined.
    method.result_usage = Method::RU_SETS_RESULT;
    Code code;
    // The false leaves the call's result as a value for the next instruction instead of writing it
    // out.
    code.call("f", {}, false).op(IS_DEF).at(STORE_FRAME, "defined");
    run(code);
    EXPECT_FALSE(main_class.read_element(text("defined"))->to_bool());
}

TEST_F(Calls, RecursionGuardCancelsTheThousandthRun) {
    Code& body = *new Code();
    // The method calls itself without any condition, so only the guard can end the run.
    body.call("deep", {});
    add("deep", script_method(body));
    Exception e = run_failing(Code().call("deep", {}));
    EXPECT_STREQ(e.comment(), "call canceled - endless recursion detected");
    EXPECT_STREQ(e.type(), "zorvel.runtime");
    // The exception leaves through all the nested calls, and the count must be back at zero, or
    // the next run would start closer to the limit.
    EXPECT_EQ(request.call_nesting(), 0);
    // the guard counted main and 999 levels of deep: a handler may call again
    add("shallow", script_method((new Code())->at(EMIT_TEXT, "ok")));
    EXPECT_EQ(run(Code().call("shallow", {})), "ok");
}

TEST_F(Calls, PropertyGetterAndSetter) {
    VClass& point = *new VClass(&text("point"));
    request.put_class(point);
    point.put_method(text("create"), &script_method(*new Code()));
    Code& getter = *new Code();
    getter.at(EMIT_TEXT, "got");
    point.put_method(text("GET_x"), &script_method(getter));
    Code& setter = *new Code();
    // The setter puts the value into a different field, so reading p.stored shows that it ran and
    // what it received.
    setter.at(FETCH_READ_CTX, "v").at(STORE_SELF, "stored");
    point.put_method(text("SET_x"), &script_method(setter, {"v"}));
    Code code;
    code.new_object("point", "create", nullptr, false);
    code.at(STORE_FRAME, "p");
    // STORE takes the value, then the object, then the name, pushed in that order.
    code.str("put").at(FETCH_READ_CTX, "p").str("x").op(STORE);
    code.at2(FETCH_PATH2_EMIT, "p", "x").at(EMIT_TEXT, "/").at2(FETCH_PATH2_EMIT, "p", "stored");
    EXPECT_EQ(run(code), "got/put");

    // Adding a setter without parameters is accepted; the declaration is checked only when a value
    // is assigned through it.
    point.put_method(text("SET_y"), &script_method(*new Code()));
    Code bad;
    bad.new_object("point", "create", nullptr, false);
    bad.at(STORE_FRAME, "p").str("v").at(FETCH_READ_CTX, "p").str("y").op(STORE);
    Exception e = run_failing(bad);
    EXPECT_STREQ(e.comment(), "setter method must have ONE parameter (has 0 parameters)");

    // code stored into a property is refused
    Code code_store;
    code_store.new_object("point", "create", nullptr, false);
    code_store.at(STORE_FRAME, "p").at(FETCH_READ_CTX, "p").str("x").with(STORE_CODE, new Code());
    e = run_failing(code_store);
    EXPECT_STREQ(e.comment(), "property value can not be code, use [] or () brackets");
}

TEST_F(Calls, DefaultGetterIsSuspendedWhileItRuns) {
    VClass& point = *new VClass(&text("point"));
    request.put_class(point);
    point.put_method(text("create"), &script_method(*new Code()));
    Code& getter = *new Code();
    // Reading a missing field would normally call the default getter again and never end. While
    // the getter runs that read gives nothing, so only the requested name appears between the
    // brackets.
    getter.at(EMIT_TEXT, "<").at(FETCH_READ_CTX_EMIT, "name").at(FETCH_SELF_EMIT, "missing").at(EMIT_TEXT, ">");
    point.put_method(text("GET_DEFAULT"), &script_method(getter, {"name"}));
    Code code;
    code.new_object("point", "create", nullptr, false);
    code.at(STORE_FRAME, "p").at2(FETCH_PATH2_EMIT, "p", "anything");
    EXPECT_EQ(run(code), "<anything>");
}

TEST_F(Calls, CodeBlockReadAfterItsMethodReturnedIsDead) {
    Code& body = *new Code();
    // The block is stored in self and so outlives the method, but it belongs to the frame of that
    // call. Reading it from main after the return must fail instead of running in a frame that is
    // gone.
    body.op(SELF).str("block").with(STORE_CODE, &(new Code())->at(EMIT_TEXT, "x"));
    add("f", script_method(body));
    Exception e = run_failing(Code().call("f", {}).at(FETCH_READ_CTX_EMIT, "block"));
    EXPECT_STREQ(e.comment(), "junction used outside of context");
}

TEST_F(Calls, MainMayNotWriteAValueWithoutText) {
    // A hash has no text form, and main's output can only take text.
    Exception e = run_failing(Code().value(new VHash()).op(EMIT));
    EXPECT_STREQ(e.comment(), "method_frame may not be overwritten with hash, store it to variable instead");
}

TEST_F(Calls, InvokeByNameAndClassMethod) {
    Code& body = *new Code();
    body.at(EMIT_TEXT, "<").at(FETCH_READ_CTX_EMIT, "p").at(EMIT_TEXT, ">");
    add("conf", script_method(body, {"p"}));
    Method* found = nullptr;
    const String* result = request.invoke_class_method(main_class, text("conf"), &text("file.z"), true, &found);
    EXPECT_STREQ(result->flatten(), "<file.z>");
    EXPECT_NE(found, nullptr);
    // The pointer still holds the method found before, so this also checks that it is reset. With
    // a null method the caller can tell a missing method from one that wrote nothing.
    EXPECT_EQ(request.invoke_class_method(main_class, text("auto"), nullptr, true, &found), nullptr);
    EXPECT_EQ(found, nullptr);
    // No argument is passed on this road, so p is void and prints as nothing.
    EXPECT_STREQ(request.invoke_by_name(main_class, text("conf"))->flatten(), "<>");
}

TEST_F(Calls, CallParamsAccessors) {
    Value* values[2] = {new VString(text("abc")), new VDouble(2)};
    Call_params params(values, 2);
    EXPECT_STREQ(params.as_string(0, "must be string").flatten(), "abc");
    EXPECT_EQ(params.to_int(request, 1, "must be int"), 2);
    Exception e = thrown_exception([&] { params.as_expression(request, 0, "must be expression"); });
    // Messages count parameters from one, so index 0 is reported as #1.
    EXPECT_STREQ(e.comment(), "must be expression (parameter #1)");
    e = thrown_exception([&] { params.check_junction(1, true, "must be code"); });
    EXPECT_STREQ(e.comment(), "must be code (parameter #2)");
}

namespace {

// A class "point" with an empty constructor, entered into the request.
VClass& point_class(Request& request) {
    VClass& point = *new VClass(&text("point"));
    request.put_class(point);
    point.put_method(text("create"), &script_method(*new Code()));
    return point;
}

// $p[^point::create[]] and then code.
Code& with_point(Code& code) {
    code.new_object("point", "create", nullptr, false);
    // Returns the same code, so the caller can go on chaining instructions that use p.
    return code.at(STORE_FRAME, "p");
}

}  // namespace

TEST_F(Calls, AccessorDeclarationsAreChecked) {
    VClass& point = point_class(request);
    point.put_method(text("GET_x"), &script_method(*new Code(), {"extra"}));
    Exception e = run_failing(with_point(*new Code()).at2(FETCH_PATH2_EMIT, "p", "x"));
    EXPECT_STREQ(e.comment(), "getter method must have no parameters (has 1 parameters)");

    // The default getter is asked for names without a getter of their own. Reading "unknown"
    // therefore reaches this declaration and not the faulty GET_x above.
    point.put_method(text("GET_DEFAULT"), &script_method(*new Code(), {"a", "b"}));
    e = run_failing(with_point(*new Code()).at2(FETCH_PATH2_EMIT, "p", "unknown"));
    EXPECT_STREQ(e.comment(), "default getter method can't have more then 1 parameter (has 2 parameters)");

    // One parameter is too few because the default setter needs the field's name as well as the
    // value.
    point.put_method(text("SET_DEFAULT"), &script_method(*new Code(), {"a"}));
    e = run_failing(with_point(*new Code()).str("v").at(FETCH_READ_CTX, "p").str("new").op(STORE));
    EXPECT_STREQ(e.comment(), "default setter method must have TWO parameters (has 1 parameters)");
}

TEST_F(Calls, DefaultSetterGetsNameAndValueAndIsOffDuringItsRun) {
    VClass& point = point_class(request);
    Code& setter = *new Code();
    // stores into self from inside the setter: a plain field, not a second setter call
    setter.at(FETCH_READ_CTX, "value").at(STORE_SELF, "last");
    setter.at(FETCH_READ_CTX, "name").at(STORE_SELF, "last_name");
    point.put_method(text("SET_DEFAULT"), &script_method(setter, {"name", "value"}));
    Code code;
    with_point(code).str("v").at(FETCH_READ_CTX, "p").str("field").op(STORE);
    // Both fields were created inside the setter, so "field=v" shows that the name and the value
    // arrived in the declared order.
    code.at2(FETCH_PATH2_EMIT, "p", "last_name").at(EMIT_TEXT, "=").at2(FETCH_PATH2_EMIT, "p", "last");
    EXPECT_EQ(run(code), "field=v");
}

TEST_F(Calls, ScalarGetterConvertsObjects) {
    VClass& point = point_class(request);
    Code& getter = *new Code();
    // Going through $result keeps the value a number, where emitted text would not. The addition
    // then gives 42 + 1 = 43.
    getter.value(new VDouble(42)).at(STORE_FRAME, "result");
    point.put_method(text("GET"), &script_method(getter));
    Code code;
    with_point(code).at(FETCH_READ_CTX, "p").value(new VDouble(1)).op(PLUS).at(STORE_SELF, "sum");
    run(code);
    EXPECT_EQ(main_class.read_element(text("sum"))->to_double(), 43);
}

TEST_F(Calls, BaseClassMethodNamedThroughItsClassBindsToTheRunningObject) {
    VClass& base = *new VClass(&text("base"));
    request.put_class(base);
    Code& who = *new Code();
    who.at(FETCH_SELF_EMIT, "tag");
    base.put_method(text("who"), &script_method(who));
    VClass& derived = *new VClass(&text("derived"));
    request.put_class(derived);
    derived.attach_base(&base);
    Code& create = *new Code();
    // Only the object gets a tag; neither class has one, so the output tells which self the base
    // method ran with.
    create.str("mine").at(STORE_SELF, "tag");
    derived.put_method(text("create"), &script_method(create));
    Code& call_base = *new Code();
    // Naming the class would by itself make this a call on base, where tag is empty. Because an
    // object derived from base is running, self stays that object.
    call_base.at(CLASS_REF, "base").str("who").op(FETCH).with(INVOKE_EMIT, nullptr);
    derived.put_method(text("call_base"), &script_method(call_base));
    Code code;
    code.new_object("derived", "create", nullptr, false);
    code.at(STORE_FRAME, "d").at2(FETCH_PATH2, "d", "call_base").with(INVOKE_EMIT, nullptr);
    EXPECT_EQ(run(code), "mine");
}

TEST_F(Calls, EvaluatingCodeJunctions) {
    // $block{...} stored in main and evaluated from native code while main runs
    static std::string seen;
    // The string is static because the native can not capture a local, so text from an earlier run
    // of this test in the same process has to be removed.
    seen.clear();
    add("eval", *Method::new_native(Method::CT_ANY, [](Request& r, Call_params& params) {
        Outcome outcome = r.evaluate(params[0], false);
        // An outcome carries either text or a value. A value is noted by its type name, which is
        // how "hash" gets into the log.
        seen += outcome.text ? outcome.text->flatten() : outcome.value->type_name();
        // Runs the same junction a second time, now writing to the current output. Each block thus
        // shows up once in the log and once in the output.
        r.evaluate_into_context(params[0]);
    }, 1, 1, Method::CO_WITHOUT_FRAME));
    Code code;
    code.at(MAIN_METHOD_REF, "eval").with(INVOKE_EMIT, &(new Code())->with(MAKE_CODE_CLOSURE,
                                                                            &(new Code())->at(EMIT_TEXT, "in")));
    // This block yields a hash and no text, so the first evaluation must return it as a value.
    code.at(MAIN_METHOD_REF, "eval").with(INVOKE_EMIT, &(new Code())->with(MAKE_EXPR_CLOSURE,
                                                                            &(new Code())->value(new VHash()).op(EMIT)));
    Code& collected = *new Code();
    collected.at(MAIN_METHOD_REF, "eval").with(INVOKE_EMIT, &(new Code())->with(MAKE_EXPR_CLOSURE,
                                                                                 &(new Code())->at(EMIT_TEXT, "e")));
    // The collected "e" goes into $t first and reaches the output only through the read that
    // follows.
    code.with(COLLECT_TEXT, &collected).at(STORE_FRAME, "t").at(FETCH_READ_CTX_EMIT, "t");
    // the hash is kept by the collecting wrapper, "e" reaches the output through $t
    EXPECT_EQ(run(Code().with(COLLECT_TEXT, &code).op(EMIT)), "ine");
    EXPECT_EQ(seen, "inhashe");
}

TEST_F(Calls, SavedStateIsPutBackByTheCatcher) {
    Code& body = *new Code();
    body.call("deep", {});
    add("deep", script_method(body));
    // Taken before the language change and the failing run, so that restoring has to undo both.
    Request::Saved_state saved = request.save_state();
    request.set_language(L_HTML);
    // The number is pushed before the endless recursion and is still on the stack when the
    // exception leaves.
    thrown_exception([&] { run(Code().value(new VDouble(1)).call("deep", {})); });
    // Throwing does not shrink the request's stack; the values stay there until the catcher
    // restores the saved count.
    EXPECT_GT(request.stack().count(), saved.stack_count);
    request.restore_state(saved);
    EXPECT_EQ(request.stack().count(), saved.stack_count);
    EXPECT_EQ(request.language(), L_AS_IS);
    EXPECT_EQ(request.method_frame(), saved.method_frame);
    EXPECT_EQ(run(Code().at(EMIT_TEXT, "again")), "again");
}
