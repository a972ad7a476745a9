// The registry of built-in classes: the fixed order whatever order the
// classes are provided in, entry into a request's class table by name,
// locking, and the order of the set-up hooks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/string.h"
#include "engine/builtin_classes.h"
#include "engine/methoded.h"
#include "engine/request.h"
#include "thrown_exception.h"

namespace {

// Builds registries from a sparse set of makers and checks the order, table entry, locking and
// hooks of the classes that result. The test classes append each hook call to this log and note
// the request they were given, so a test can compare the full sequence afterwards. Both variables
// outlive a single test, so a test that reads the log must clear it first. The last tests cover
// the makers table of the process and the defaults of a plain class.
std::vector<std::string> hook_log;
Request* hook_request = nullptr;

// A built-in class that logs its set-up hooks and may keep out of the class
// table by name.
class Logging_class : public Methoded {
public:
    Logging_class(const char* name, bool by_name) : Methoded(name), by_name_(by_name) {}
    bool register_by_name() const override { return by_name_; }
    void configure_process(Request& request) override { log("process ", request); }
    void configure_request(Request& request) override { log("request ", request); }

private:
    bool by_name_;

    void log(const char* hook, Request& request) {
        hook_log.push_back(hook + std::string(name_cstr()));
        hook_request = &request;
    }
};

Methoded* make_string() { return new Logging_class("string", true); }
Methoded* make_bool() { return new Logging_class("bool", true); }
Methoded* make_form() { return new Logging_class("form", false); }
Methoded* make_xnode() { return new Logging_class("xnode", true); }
// Stands for a class that is not available: its slot is filled, but the registry must skip it like
// an empty one.
Methoded* make_nothing() { return nullptr; }

// Makers given out of order, with most slots left empty.
Builtin_class_makers sparse_makers() {
    // The empty braces set the slots not assigned below to null.
    Builtin_class_makers makers = {};
    makers.makers[BUILTIN_XNODE] = make_xnode;
    makers.makers[BUILTIN_STRING] = make_string;
    makers.makers[BUILTIN_FORM] = make_form;
    makers.makers[BUILTIN_BOOL] = make_bool;
    makers.makers[BUILTIN_MATH] = make_nothing;
    return makers;
}

std::vector<std::string> names_of(const Builtin_classes& registry) {
    std::vector<std::string> names;
    for (Methoded* c : registry.classes())
        names.push_back(c->name_cstr());
    return names;
}

void no_op(Request&, Call_params&) {}

}  // namespace

TEST(BuiltinClasses, ClassesFollowTheSlotOrderAndMissingOnesAreSkipped) {
    Builtin_classes registry(sparse_makers());
    EXPECT_EQ(names_of(registry), (std::vector<std::string>{"bool", "form", "string", "xnode"}));
    EXPECT_EQ(BUILTIN_CLASS_SLOTS, 23);
    EXPECT_LT(BUILTIN_RESPONSE, BUILTIN_STRING);
}

TEST(BuiltinClasses, RegisterInEntersClassesByNameAndLocksEveryOne) {
    Builtin_classes registry(sparse_makers());
    Class_table table;
    // An entry already under "string" must be replaced, not kept or doubled. The count of 3 is
    // therefore bool, string and xnode; form stays out of the table.
    Methoded stale("string");
    table.put(String("string", L_CLEAN).chars(), &stale);
    registry.register_in(table);

    EXPECT_EQ(table.count(), 3);
    for (Methoded* c : registry.classes()) {
        SCOPED_TRACE(c->name_cstr());
        EXPECT_TRUE(c->locked());
        Value* entered = table.get(c->name().chars());
        EXPECT_EQ(entered, c->register_by_name() ? c : nullptr);
    }

    // Index 1 is form in slot order. It is locked although it was never entered by name, so a late
    // method must be refused here too.
    Methoded* form = registry.classes()[1];
    Exception e = thrown_exception([&] { form->register_native("late", Method::CT_ANY, no_op, 0, 0); });
    EXPECT_EQ(std::string(e.comment()),
              "can not add method to system class (maybe you have forgotten .CLASS in ^process[$caller.CLASS]{...}?)");
}

TEST(BuiltinClasses, EveryProcessSetUpRunsBeforeEveryRequestSetUp) {
    Builtin_classes registry(sparse_makers());
    // The hooks here only note which request they were given.
    Request& request = *static_cast<Request*>(safe_malloc(sizeof(Request)));
    hook_log.clear();
    registry.configure_process(request);
    registry.configure_request(request);
    EXPECT_EQ(hook_request, &request);
    // The classes are not interleaved: the process hooks of all four run in slot order before the
    // first request hook. Form takes part although it is not in the table by name.
    EXPECT_EQ(hook_log, (std::vector<std::string>{"process bool", "process form", "process string", "process xnode",
                                                  "request bool", "request form", "request string",
                                                  "request xnode"}));
}

TEST(BuiltinClasses, ProviderFillsTheProcessMakers) {
    // The makers table is shared by the whole process, so the old entry is saved here and put back
    // at the end. The check in between does not stop the test on failure, so the restore still
    // runs.
    Builtin_class_maker before = builtin_class_makers().makers[BUILTIN_XNODE];
    { Builtin_class_provider provider(BUILTIN_XNODE, make_xnode); }
    // The provider is already destroyed at this point, and its entry must remain.
    EXPECT_EQ(builtin_class_makers().makers[BUILTIN_XNODE], &make_xnode);
    builtin_class_makers().makers[BUILTIN_XNODE] = before;
}

TEST(BuiltinClasses, MethodedEntersByNameUnderACleanName) {
    Methoded plain("json");
    EXPECT_TRUE(plain.register_by_name());
    EXPECT_EQ(plain.own_name()->langs().letter(), L_CLEAN);
    EXPECT_FALSE(plain.locked());
}
