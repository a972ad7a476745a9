// The class model: method lookup and its cached junctions, native method
// registration, inheritance by copying, properties and static fields of
// script classes, the element access of objects and their conversions
// through @GET.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/pool.h"
#include "core/vbool.h"
#include "core/vhash.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/junction.h"
#include "engine/methoded.h"
#include "engine/vclass.h"
#include "engine/vobject.h"
#include "thrown_exception.h"

namespace {

// The string is allocated here and this file never deletes it, so a class, method or exception
// that keeps a reference to it can outlive the statement that made it.
String& text(const char* t) { return *new String(t, L_CLEAN); }
std::string flat(const String& s) { return s.flatten(); }

void no_op(Request&, Call_params&) {}

// The declared parameter range is zero to zero and the function does nothing, which suits tests
// that compare method pointers or junctions and never run the call.
Method* native_method(Method::Call_type call_type = Method::CT_ANY) {
    return Method::new_native(call_type, no_op, 0, 0, Method::CO_INTO_CALLER);
}

// A script method declaring the given number of parameters.
Method* script_method(int declared = 0) {
    // With a count of zero, params stays null instead of becoming an empty array, so a getter made
    // by script_method() declares no list at all. Parameters share the name "p" because these
    // tests depend on how many there are, not on what they are called.
    Method* method = new Method();
    if (declared) {
        method->params = new Array<const String*>();
        for (int i = 0; i < declared; i++)
            method->params->push(&text("p"));
    }
    return method;
}

// A null name makes a nameless class. The base is attached before the caller can add anything, so
// a method inserted afterwards overrides an inherited one. Tests that need the class to own a
// method before it inherits leave the base out here and call attach_base themselves later.
VClass& script_class(const char* name, VStateless_class* base = nullptr) {
    VClass& made = *new VClass(name ? &text(name) : nullptr);
    made.attach_base(base);
    return made;
}

// The junction a lookup gave; a test failure and a stand-in junction bound to
// nothing the test made when it gave none.
const Junction& junction_of(Value* value) {
    // Both a null value and a value that is no junction end up as null here. The check is an
    // EXPECT and not an ASSERT because a fatal assertion returns without a value, which a function
    // returning a reference can't do.
    Junction* junction = value ? value->to_junction() : nullptr;
    EXPECT_NE(junction, nullptr) << "no junction";
    if (junction)
        return *junction;
    // Static and heap-allocated, so the reference returned after a failure stays valid and the
    // calling test can go on to report its other expectations.
    static VJunction& none = *new VJunction(Junction::for_method(shared_vvoid(), *new Method()));
    return none.junction();
}

// A store of another kind is reported first, then junction_of reports a null setter separately, so
// one bad result can show up as two failures.
const Junction& setter_of(const Element_store& store) {
    EXPECT_EQ(store.kind, Element_store::SETTER);
    return junction_of(store.setter);
}

// A null comment is turned into an empty string, since building a std::string from a null pointer
// is undefined behaviour.
std::string comment_of(const Exception& e) { return e.comment() ? e.comment() : ""; }

}  // namespace

// Two junctions are remembered for a method: the first one made, which stays, and the latest one
// made for some other self, which is replaced. The test walks first, second, third and second
// again to tell the two apart, comparing Value pointers to see whether a junction was reused or
// made anew.
TEST(ClassModelLookup, MethodJunctionIsBoundToTheSelfAskedForAndTheFirstStaysCached) {
    VClass& c = script_class("Thing");
    Method* method = native_method();
    c.insert_method(text("run"), method);
    VObject first(c), second(c), third(c);

    Value* a = c.read_element_for(first, text("run"));
    EXPECT_EQ(junction_of(a).self(), &first);
    EXPECT_EQ(junction_of(a).method(), method);
    EXPECT_FALSE(junction_of(a).is_getter());
    EXPECT_EQ(c.read_element_for(first, text("run")), a);

    Value* b = c.read_element_for(second, text("run"));
    EXPECT_NE(b, a);
    EXPECT_EQ(junction_of(b).self(), &second);
    EXPECT_EQ(c.read_element_for(second, text("run")), b) << "the junction made last for another self serves again";
    // Asking for second in between has not displaced the junction of first, so the same pointer
    // comes back.
    EXPECT_EQ(c.read_element_for(first, text("run")), a);
    // A third self takes over the place that b held. The junction a is untouched by this, as the
    // last line of the test confirms through the method's own field.
    Value* other = c.read_element_for(third, text("run"));
    EXPECT_NE(other, b);
    EXPECT_EQ(junction_of(other).self(), &third);
    // Asking for second once more has to make another junction, because the one for third replaced
    // b. The new junction is still bound to second, so losing the cached one costs an allocation
    // and not correctness.
    EXPECT_NE(c.read_element_for(second, text("run")), b) << "only the last one is kept";
    EXPECT_EQ(junction_of(c.read_element_for(second, text("run"))).self(), &second);
    EXPECT_EQ(method->junction, a);
}

TEST(ClassModelLookup, ClassAndClassNameAndMissingNames) {
    Methoded base("base");
    // This class has a null name but a named base, so its CLASS_NAME comes from the base, while
    // CLASS gives the class itself and not the base.
    VStateless_class nameless(nullptr, &base);
    EXPECT_EQ(nameless.read_element(text("CLASS")), &nameless);
    Value* class_name = nameless.read_element(text("CLASS_NAME"));
    ASSERT_NE(class_name, nullptr);
    EXPECT_EQ(flat(*class_name->to_string()), "base");
    // An unknown element reads as null and raises nothing, so callers have to test the result
    // before using it.
    EXPECT_EQ(nameless.read_element(text("missing")), nullptr);
    EXPECT_STREQ(nameless.type_name(), "stateless_class");

    // Without a name and without a base there is nothing to fall back on, and asking for the name
    // raises an exception.
    VStateless_class alone;
    Exception e = thrown_exception([&] { alone.name(); });
    EXPECT_STREQ(e.type(), "zorvel.runtime");
    EXPECT_EQ(comment_of(e), "getting name of nameless class");
    // For a script class the type name is the class name, so type_name() fails in the same way.
    // The stateless class above answers with a fixed word and needs no name for it.
    VClass& nameless_script = script_class(nullptr);
    EXPECT_EQ(comment_of(thrown_exception([&] { nameless_script.type_name(); })), "getting name of nameless class");
}

// The refused element's name travels as the source of the exception, apart from the comment, and
// the failed write leaves the class without a property table.
TEST(ClassModelLookup, StatelessClassRefusesStores) {
    Methoded c("string");
    Exception e = thrown_exception([&] { c.write_element(text("x"), new VInt(1), false); });
    EXPECT_STREQ(e.type(), "zorvel.runtime");
    EXPECT_EQ(comment_of(e), "element can not be stored to stateless_class");
    ASSERT_NE(e.source(), nullptr);
    EXPECT_EQ(flat(*e.source()), "x");
    EXPECT_EQ(c.property_table(), nullptr);
}

TEST(ClassModelNative, RegisterNativeMakesANativeMethodInTheCleanLanguage) {
    Methoded c("thing");
    // Every argument is given here, and with values that differ from one another, so a mix-up of
    // the minimum and maximum or a lost optimization would show in the checks below.
    c.register_native("go", Method::CT_STATIC, no_op, 1, 3, Method::CO_WITHOUT_FRAME);
    // The optimization argument is left out to observe its default, CO_INTO_CALLER, and the name
    // is null to see which key the method is filed under.
    c.register_native(nullptr, Method::CT_ANY, no_op, 0, 0);
    Method* go = c.get_method(text("go"));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->call_type, Method::CT_STATIC);
    EXPECT_EQ(go->min_params, 1);
    EXPECT_EQ(go->max_params, 3);
    EXPECT_EQ(go->native, &no_op);
    EXPECT_EQ(go->call_optimization, Method::CO_WITHOUT_FRAME);
    EXPECT_EQ(go->result_usage, Method::RU_NO_RESULT);
    // A native method has neither a parameter list nor code. Its accepted counts live in
    // min_params and max_params instead.
    EXPECT_EQ(go->params, nullptr);
    EXPECT_EQ(go->code, nullptr);
    EXPECT_EQ(go->rest_param, nullptr);
    EXPECT_FALSE(go->all_locals);
    EXPECT_NE(c.get_method(String()), nullptr) << "an absent name registers under the empty name";
    EXPECT_EQ(c.get_method(String())->call_optimization, Method::CO_INTO_CALLER);
}

TEST(ClassModelNative, ParameterCountCheck) {
    Methoded c("thing");
    // Both bounds are inclusive: with a range of 1 to 2, the counts 1 and 2 pass and 0 is refused,
    // and with 0 to 2 a count of 3 is refused. The open maximum is still a real limit, so 10000
    // parameters pass and 10001 do not.
    struct Case {
        int min, max, count;
        const char* message;
    } cases[] = {
        {1, 2, 1, nullptr},
        {1, 2, 2, nullptr},
        {1, 2, 0, "native method of thing (stateless_class) accepts minimum 1 parameter(s) (0 present)"},
        {0, 2, 3, "native method of thing (stateless_class) accepts maximum 2 parameter(s) (3 present)"},
        {0, Method::open_max_params, 10000, nullptr},
        {0, Method::open_max_params, 10001,
         "native method of thing (stateless_class) accepts maximum 10000 parameter(s) (10001 present)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.count);
        Method* m = Method::new_native(Method::CT_ANY, no_op, k.min, k.max, Method::CO_INTO_CALLER);
        // A null message marks a count that must be accepted. It has to be handled before
        // thrown_exception, which is meant for calls that do throw.
        if (!k.message) {
            EXPECT_NO_THROW(m->check_param_count(c, k.count));
            continue;
        }
        Exception e = thrown_exception([&] { m->check_param_count(c, k.count); });
        EXPECT_STREQ(e.type(), "zorvel.runtime");
        EXPECT_EQ(comment_of(e), k.message);
    }
}

TEST(ClassModelNative, LockedClassTakesNoMethods) {
    Methoded c("string");
    // Locking comes before the insertion, and the final lookup shows that the refusal happens
    // before the method table is changed.
    c.lock();
    Exception e = thrown_exception([&] { c.insert_method(text("added"), native_method()); });
    EXPECT_STREQ(e.type(), "zorvel.runtime");
    EXPECT_EQ(comment_of(e),
              "can not add method to system class (maybe you have forgotten .CLASS in ^process[$caller.CLASS]{...}?)");
    ASSERT_NE(e.source(), nullptr);
    EXPECT_EQ(flat(*e.source()), "added");
    EXPECT_EQ(c.get_method(text("added")), nullptr);
}

TEST(ClassModelInheritance, AttachingCopiesMissingMethodsAndKeepsOwnOnes) {
    VClass& base = script_class("Base");
    Method* shared = script_method();
    Method* base_own = script_method();
    base.insert_method(text("shared"), shared);
    base.insert_method(text("own"), base_own);
    Method* derived_own = script_method();
    // Derived starts without a base so that its method "own" is already in place when the base's
    // methods are copied. Copying skips a name that is present, which leaves derived_own there,
    // and the copied "shared" is the very same Method object as in the base.
    VClass& derived = script_class("Derived");
    derived.insert_method(text("own"), derived_own);
    derived.attach_base(&base);
    EXPECT_EQ(derived.get_method(text("shared")), shared);
    EXPECT_EQ(derived.get_method(text("own")), derived_own);
    EXPECT_EQ(derived.base_class(), &base);
}

// Both orders of events are covered: a class with no "auto" does not receive the base's, and a
// class that has one keeps it when the base is attached.
TEST(ClassModelInheritance, AutoIsNeverInherited) {
    VClass& base = script_class("Base");
    base.insert_method(text("auto"), script_method());
    VClass& without = script_class("Without", &base);
    EXPECT_EQ(without.get_method(text("auto")), nullptr);

    Method* own_auto = script_method();
    VClass& with = script_class("With");
    with.insert_method(text("auto"), own_auto);
    with.attach_base(&base);
    EXPECT_EQ(with.get_method(text("auto")), own_auto);
}

TEST(ClassModelInheritance, LaterMethodsReachEveryDescendantThatStillInherits) {
    VClass& base = script_class("Base");
    Method* old = script_method();
    base.insert_method(text("m"), old);
    VClass& child = script_class("Child", &base);
    VClass& grandchild = script_class("Grandchild", &child);
    // Overrider first receives the base's "m" when it is made, and the insertion below then
    // replaces that entry with a method of its own.
    VClass& overrider = script_class("Overrider", &base);
    Method* overriding = script_method();
    overrider.insert_method(text("m"), overriding);

    // The base lists Child, Grandchild and Overrider in the order they were attached. Grandchild
    // was attached to Child, yet it stands at index 1 in the list of Base.
    ASSERT_EQ(base.descendants().count(), 3u);
    EXPECT_EQ(base.descendants()[1], &grandchild) << "indirect descendants are listed too";
    EXPECT_TRUE(grandchild.derives_from(base));
    // The relation is strict, so a class does not count as derived from itself.
    EXPECT_FALSE(base.derives_from(base));

    Method* replacement = script_method();
    // Child and Grandchild still hold the old method of the base, so their entries change to the
    // replacement. Overrider holds a different method under the same name and must not lose it.
    base.insert_method(text("m"), replacement);
    EXPECT_EQ(child.get_method(text("m")), replacement);
    EXPECT_EQ(grandchild.get_method(text("m")), replacement);
    EXPECT_EQ(overrider.get_method(text("m")), overriding);

    Method* fresh = script_method();
    // No descendant has a method with this name, so Overrider receives it as well: overriding "m"
    // does not cut a class off from later additions.
    base.insert_method(text("fresh"), fresh);
    EXPECT_EQ(grandchild.get_method(text("fresh")), fresh);
    EXPECT_EQ(overrider.get_method(text("fresh")), fresh);
}

TEST(ClassModelInheritance, SpecialAccessorsAreTakenWhereTheClassHasNone) {
    VClass& base = script_class("Base");
    Method* get = script_method();
    Method* get_default = script_method(1);
    Method* set_default = script_method(2);
    base.insert_method(text("GET"), get);
    base.insert_method(text("GET_DEFAULT"), get_default);
    base.insert_method(text("SET_DEFAULT"), set_default);
    VClass& derived = script_class("Derived");
    Method* own_get = script_method();
    derived.insert_method(text("GET"), own_get);
    // The three accessors are decided one by one. Derived already has its own GET and keeps it,
    // but still takes GET_DEFAULT and SET_DEFAULT, and the base's GET is left as it was.
    derived.attach_base(&base);
    EXPECT_EQ(derived.scalar_getter(), own_get);
    EXPECT_EQ(derived.default_getter(), get_default);
    EXPECT_EQ(derived.default_setter(), set_default);
    EXPECT_EQ(base.scalar_getter(), get);
}

TEST(ClassModelInheritance, ScriptClassNeedsAScriptBase) {
    Methoded builtin("hash");
    builtin.register_native("keys", Method::CT_ANY, no_op, 0, 0);
    VClass& derived = script_class("Mine");
    // The exception comes late in the attachment, so catching it does not give back the class as
    // it was before: the native "keys" has already been copied in.
    Exception e = thrown_exception([&] { derived.attach_base(&builtin); });
    EXPECT_STREQ(e.type(), "zorvel.compile");
    EXPECT_EQ(comment_of(e), "Class Mine base class (hash) is not user-defined");
    EXPECT_NE(derived.get_method(text("keys")), nullptr) << "methods are copied before the check";
}

TEST(ClassModelProperties, AccessorsAreFiledByName) {
    VClass& c = script_class("Thing");
    Method* getter = script_method();
    Method* setter = script_method(1);
    c.insert_method(text("GET_size"), getter);
    c.insert_method(text("SET_size"), setter);
    // The same Method object serves as the setter of two properties. "only" gets no getter, so
    // that reading it can be tested.
    c.insert_method(text("SET_only"), setter);
    // Just the leading "GET_" is taken off, so this is the getter of "only_read" and has nothing
    // to do with the property "only".
    c.insert_method(text("GET_only_read"), getter);
    EXPECT_EQ(c.get_method(text("GET_size")), getter) << "an accessor is also an ordinary method";
    VObject self(c);

    const Junction& read = junction_of(c.read_element_for(self, text("size")));
    EXPECT_EQ(read.method(), getter);
    EXPECT_EQ(read.self(), &self);
    EXPECT_TRUE(read.is_getter());
    // A null element name sets a property's junction apart from one made for a default getter,
    // which has to carry the name that was asked for.
    EXPECT_EQ(read.element_name(), nullptr);

    // The write runs nothing and stores nothing by itself. It hands back the setter bound to self,
    // and the caller is the one to invoke it.
    const Junction& write = setter_of(c.write_element_for(self, text("size"), new VInt(1), false));
    EXPECT_EQ(write.method(), setter);
    EXPECT_FALSE(write.is_getter());

    // A property that lacks the needed accessor raises an exception that names the missing method,
    // whereas a name that is no property at all reads as null.
    Exception no_getter = thrown_exception([&] { c.read_element_for(self, text("only")); });
    EXPECT_STREQ(no_getter.type(), "zorvel.runtime");
    EXPECT_EQ(comment_of(no_getter), "this property has no getter method (@GET_only[])");
    Exception no_setter = thrown_exception([&] { c.write_element_for(self, text("only_read"), new VInt(1), false); });
    EXPECT_EQ(comment_of(no_setter), "this property has no setter method (@SET_only_read[value])");
}

TEST(ClassModelProperties, DescendantAccessorCopiesThePairOfItsBase) {
    VClass& base = script_class("Base");
    Method* base_getter = script_method();
    base.insert_method(text("GET_x"), base_getter);
    VClass& derived = script_class("Derived", &base);
    Method* derived_setter = script_method(1);
    // The getter of "x" came from the base, so adding a setter here must not write into a pair
    // that both classes use. Derived ends up with a pair of its own, holding the base's getter and
    // the new setter, while the base's pair still has no setter.
    derived.put_method(text("SET_x"), derived_setter);

    Accessor_pair* in_base = base.property_table()->get(text("x").chars());
    Accessor_pair* in_derived = derived.property_table()->get(text("x").chars());
    ASSERT_NE(in_base, in_derived);
    EXPECT_EQ(in_base->setter, nullptr);
    EXPECT_EQ(in_derived->getter, base_getter);
    EXPECT_EQ(in_derived->setter, derived_setter);
}

TEST(ClassModelProperties, AccessorForAStaticFieldFailsWithTheValueType) {
    VClass& c = script_class("Thing");
    // Writing an unknown name to a script class makes a static field, which then occupies the name
    // a property would need.
    c.write_element(text("x"), new VHash(), false);
    // The exception's source is the property name "x" without its prefix, and the comment shows
    // the type of the value held in the field.
    Exception e = thrown_exception([&] { c.put_method(text("GET_x"), script_method()); });
    EXPECT_STREQ(e.type(), "zorvel.compile");
    EXPECT_EQ(comment_of(e), "property can not be created, already exists field (hash) with that name");
    ASSERT_NE(e.source(), nullptr);
    EXPECT_EQ(flat(*e.source()), "x");

    // A field holding null still occupies its name, so the property is refused all the same. With
    // no value to ask for a type, the message says "unknown".
    c.write_element(text("y"), nullptr, false);
    EXPECT_EQ(comment_of(thrown_exception([&] { c.put_method(text("SET_y"), script_method(1)); })),
              "property can not be created, already exists field (unknown) with that name");
}

TEST(ClassModelProperties, StaticFieldsAreSharedWithDescendantsThatLackTheName) {
    VClass& base = script_class("Base");
    VClass& keeps_own = script_class("KeepsOwn", &base);
    // KeepsOwn gets its own "x" before the base has one, so the later write to the base finds the
    // name taken there and leaves 7 in place.
    keeps_own.write_element(text("x"), new VInt(7), false);
    VClass& derived = script_class("Derived", &base);

    Value* one = new VInt(1);
    // Derived is attached already and has no "x", so the new field becomes visible there too, as
    // the same Value object.
    EXPECT_EQ(base.write_element(text("x"), one, false).kind, Element_store::STORED);
    EXPECT_EQ(derived.read_element(text("x")), one);
    EXPECT_EQ(keeps_own.read_element(text("x"))->to_int(), 7);

    Value* two = new VInt(2);
    // The field is shared and not copied, so a write through Derived is seen in Base.
    derived.write_element(text("x"), two, false);
    EXPECT_EQ(base.read_element(text("x")), two);

    // With true as the last argument, a name the class does not have is not created: the result
    // says NOT_STORED and the element still reads as null.
    EXPECT_EQ(base.write_element_for(base, text("new"), one, true).kind, Element_store::NOT_STORED);
    EXPECT_EQ(base.read_element(text("new")), nullptr);

    VClass& late = script_class("Late", &base);
    EXPECT_EQ(late.read_element(text("x")), two) << "attaching shares the base's pairs";
}

TEST(ClassModelProperties, ClassFieldsHashHoldsStaticValuesOnly) {
    VClass& c = script_class("Thing");
    c.write_element(text("a"), new VInt(1), false);
    c.write_element(text("b"), new VInt(2), false);
    // Of the four names filed in the class, two are counted: "gone" holds a null value and "p" has
    // an accessor but no value, so neither appears in the hash.
    c.write_element(text("gone"), nullptr, false);
    c.put_method(text("GET_p"), script_method());
    HashStringValue* fields = c.fields_hash();
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->count(), 2);
    EXPECT_EQ(fields->get(text("b").chars())->to_int(), 2);
    EXPECT_TRUE(c.to_bool());
}

TEST(ClassModelTypes, NamesAndTypeTestsFollowTheBaseChain) {
    VClass& base = script_class("Base");
    // A nameless script class reports the name of its base, which is why this one does not fail
    // the way one without a base does.
    VClass& nameless = script_class(nullptr, &base);
    VClass& derived = script_class("Derived", &base);
    EXPECT_STREQ(nameless.type_name(), "Base");
    EXPECT_EQ(derived.as_type("Derived"), &derived);
    // The test climbs the base chain and returns the class that matched, so asking Derived for
    // "Base" yields the base's own pointer. An object answers with the class as well, not with
    // itself.
    EXPECT_EQ(derived.as_type("Base"), &base);
    EXPECT_EQ(derived.as_type("Other"), nullptr);
    VObject object(derived);
    EXPECT_STREQ(object.type_name(), "Derived");
    EXPECT_EQ(object.as_type("Base"), &base);
    EXPECT_EQ(object.class_of(), &derived);
    EXPECT_STREQ(VClassMAIN().type_name(), "MAIN");
    EXPECT_EQ(&derived.to_expr_operand(false), &VBool::get(true));

    Pool pool;
    Value* made = derived.new_instance(pool);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->class_of(), &derived);
    // A new instance starts with its default getter on and its default setter off. The setter has
    // to be resumed explicitly, once the constructor is done.
    EXPECT_EQ(static_cast<VObject*>(made)->flags(), VObject::default_getter_on);
    // A class that is not a script class makes no instance here and answers with null.
    EXPECT_EQ(Methoded("hash").new_instance(pool), nullptr);
}

// An object of a class with a property "p" (getter and setter) and maybe a
// default getter and setter.
struct ClassModelObject : ::testing::Test {
    VClass& c = script_class("Thing");
    Method* getter = script_method();
    Method* setter = script_method(1);
    Method* default_getter = script_method(1);
    Method* default_setter = script_method(2);

    void SetUp() override {
        c.insert_method(text("GET_p"), getter);
        c.insert_method(text("SET_p"), setter);
    }
    // Kept out of SetUp so that a test can first look at an object whose class has no default
    // accessors.
    void with_defaults() {
        c.insert_method(text("GET_DEFAULT"), default_getter);
        c.insert_method(text("SET_DEFAULT"), default_setter);
    }
};

TEST_F(ClassModelObject, FieldWinsWhenReadingPropertyWhenWriting) {
    VObject o(c);
    Value* one = new VInt(1);
    // The field is put straight into the hash because write_element would find the property's
    // setter and hand that back instead of storing.
    o.fields_hash()->put(text("p").chars(), one);
    EXPECT_EQ(o.read_element(text("p")), one);
    EXPECT_EQ(setter_of(o.write_element(text("p"), new VInt(2), false)).method(), setter);
    // The write returned a setter that nobody invoked, so the field keeps its old value.
    EXPECT_EQ(o.read_element(text("p")), one);

    c.write_element(text("s"), new VInt(5), false);
    // The object has no field "s" but its class has a static one, so the value goes to the class
    // and the object's own fields stay without an entry.
    EXPECT_EQ(o.write_element(text("s"), one, false).kind, Element_store::STORED);
    EXPECT_EQ(c.read_element(text("s")), one) << "a static field takes the write";
    EXPECT_EQ(o.fields_hash()->get(text("s").chars()), nullptr);
}

TEST_F(ClassModelObject, PlainFieldsAreStoredInOrderAndRemovedByNull) {
    VObject o(c);
    o.write_element(text("b"), new VInt(1), false);
    o.write_element(text("a"), new VInt(2), false);
    // Storing to "b" again changes its value but keeps its place, so the keys come out as b, a and
    // not a, b.
    o.write_element(text("b"), new VInt(3), false);
    std::vector<std::string> keys;
    o.fields_hash()->for_each([&](CORD key, Value*) { keys.push_back(CORD_to_char_star(key, 0)); });
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(o.read_element(text("b"))->to_int(), 3);
    // Storing null takes the field out, and with no default getter in the class the name then
    // reads as null.
    o.write_element(text("b"), nullptr, false);
    EXPECT_EQ(o.read_element(text("b")), nullptr);
    EXPECT_EQ(o.to_hash(), o.fields_hash()) << "without @GET the hash form is the object's fields";
}

TEST_F(ClassModelObject, DefaultSetterRunsOnlyAfterTheConstructorAndOnlyForNewNames) {
    with_defaults();
    VObject o(c);
    Value* early = new VInt(1);
    // NOT_STORED is also the result of a write that lands in the object's own fields, as the next
    // line shows, so it must not be read as a lost value.
    EXPECT_EQ(o.write_element(text("f"), early, false).kind, Element_store::NOT_STORED);
    EXPECT_EQ(o.read_element(text("f")), early) << "the constructor stores directly";

    o.resume_default_setter();
    Value* later = new VInt(2);
    // The setter is active now, but "f" is a field already, so the value is replaced directly and
    // the setter is not consulted.
    EXPECT_EQ(o.write_element(text("f"), later, false).kind, Element_store::NOT_STORED);
    EXPECT_EQ(o.read_element(text("f")), later);

    // "g" is a new name, so the default setter is returned together with that name, and the
    // object's fields stay unchanged until someone invokes it.
    const Junction& fresh = setter_of(o.write_element(text("g"), later, false));
    EXPECT_EQ(fresh.method(), default_setter);
    ASSERT_NE(fresh.element_name(), nullptr);
    EXPECT_EQ(flat(*fresh.element_name()), "g");
    EXPECT_FALSE(fresh.is_getter());
    EXPECT_EQ(o.fields_hash()->get(text("g").chars()), nullptr);

    setter_of(o.write_element(text("f"), nullptr, false));
    EXPECT_EQ(o.fields_hash()->get(text("f").chars()), nullptr) << "a removal drops the field, then asks the setter";

    // With the setter suspended, the same write to the new name "g" goes back to direct storage.
    o.suspend_default_setter();
    EXPECT_EQ(o.write_element(text("g"), later, false).kind, Element_store::NOT_STORED);
}

TEST_F(ClassModelObject, ResumingTheSetterNeedsAClassSetter) {
    VObject o(c);
    // Resuming has no effect when the class has no SET_DEFAULT: the flag stays clear, so a write
    // won't look for a setter that isn't there.
    o.resume_default_setter();
    EXPECT_EQ(o.flags() & VObject::default_setter_on, 0);
}

TEST_F(ClassModelObject, DefaultGetterAnswersMissingElementsWhileActive) {
    VObject plain(c);
    EXPECT_EQ(plain.read_element(text("missing")), nullptr);
    with_defaults();
    VObject o(c);
    // The junction carries the missing name because one method answers for all of them and must be
    // told which element was read.
    const Junction& missing = junction_of(o.read_element(text("missing")));
    EXPECT_EQ(missing.method(), default_getter);
    EXPECT_TRUE(missing.is_getter());
    ASSERT_NE(missing.element_name(), nullptr);
    EXPECT_EQ(flat(*missing.element_name()), "missing");
    // While the getter is suspended, a missing element reads as null again, as in a class without
    // a default getter.
    o.suspend_default_getter();
    EXPECT_FALSE(o.default_getter_active());
    EXPECT_EQ(o.read_element(text("missing")), nullptr);
    o.resume_default_getter();
    EXPECT_TRUE(o.default_getter_active());
}

// What the stand-in executor saw of its last @GET call.
struct Scalar_getter_call {
    int calls = 0;
    Value* self = nullptr;
    Method* getter = nullptr;
    Value* parameter = nullptr;
    Value* outcome = nullptr;
};
// Global because the recorder is a plain function, so it and the tests need a common place for
// what was seen.
Scalar_getter_call last_getter_call;

// Runs no script code: it notes its arguments and returns the prepared outcome, which is null
// unless a test has set one.
Value* record_scalar_getter(Value& self, Method& getter, Value* parameter) {
    last_getter_call.calls++;
    last_getter_call.self = &self;
    last_getter_call.getter = &getter;
    last_getter_call.parameter = parameter;
    return last_getter_call.outcome;
}

struct ClassModelConversion : ClassModelObject {
    void SetUp() override {
        // The record is cleared for each test, so call counts start at zero. This SetUp replaces
        // the one of ClassModelObject and does not call it, so the class has no property "p" in
        // these tests.
        last_getter_call = Scalar_getter_call();
        set_scalar_getter_runner(record_scalar_getter);
    }
    // The runner is shared by the whole process, so it is reset to null to keep the recorder out
    // of tests that run later.
    void TearDown() override { set_scalar_getter_runner(nullptr); }
};

TEST_F(ClassModelConversion, WithoutGetTheValueDefaultsApply) {
    VObject o(c);
    EXPECT_TRUE(o.defined());
    EXPECT_EQ(o.to_table(), nullptr);
    // The lambdas capture nothing, which is what lets them convert to the plain function pointers
    // stored in the table.
    struct Case {
        const char* what;
        void (*convert)(VObject&);
        const char* message;
    } cases[] = {
        {"bool", [](VObject& v) { v.to_bool(); }, "is 'Thing', it does not have logical value"},
        {"double", [](VObject& v) { v.to_double(); }, "is 'Thing', it does not have numerical (double) value"},
        {"int", [](VObject& v) { v.to_int(); }, "is 'Thing', it does not have numerical (int) value"},
        {"expression", [](VObject& v) { v.to_expr_operand(false); }, "is 'Thing', can not be used in expression"},
        {"file", [](VObject& v) { v.to_vfile(L_CLEAN, nullptr); }, "is 'Thing', it does not have file value"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Exception e = thrown_exception([&] { k.convert(o); });
        EXPECT_STREQ(e.type(), "zorvel.runtime");
        EXPECT_EQ(comment_of(e), k.message);
        EXPECT_EQ(e.source(), nullptr);
    }
    // Without a GET in the class, no conversion above may have reached the runner.
    EXPECT_EQ(last_getter_call.calls, 0);
}

TEST_F(ClassModelConversion, GetReceivesTheConversionKeyWhenItDeclaresOneParameter) {
    Method* get = script_method(1);
    c.insert_method(text("GET"), get);
    VObject o(c);
    // One outcome serves all the conversions in the table, so what varies between the cases is the
    // key passed to GET and the form the result takes.
    last_getter_call.outcome = new VString(text(""));
    struct Case {
        const char* key;
        void (*convert)(VObject&);
    } cases[] = {
        {"def", [](VObject& v) { EXPECT_FALSE(v.defined()); }},
        {"bool", [](VObject& v) { EXPECT_FALSE(v.to_bool()); }},
        {"int", [](VObject& v) { EXPECT_EQ(v.to_int(), 0); }},
        {"double", [](VObject& v) { EXPECT_EQ(v.to_double(), 0); }},
        {"hash", [](VObject& v) { EXPECT_EQ(v.to_hash(), nullptr); }},
        {"table", [](VObject& v) { EXPECT_EQ(v.to_table(), nullptr); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        k.convert(o);
        // The record holds just the latest call, so it is checked right after each conversion,
        // before the next one overwrites it.
        EXPECT_EQ(last_getter_call.self, &o);
        EXPECT_EQ(last_getter_call.getter, get);
        // Fatal on purpose, since the next line dereferences the parameter.
        ASSERT_NE(last_getter_call.parameter, nullptr);
        EXPECT_EQ(flat(*last_getter_call.parameter->to_string()), k.key);
    }
}

TEST_F(ClassModelConversion, StringOutcomeBecomesANumberInExpressions) {
    c.insert_method(text("GET"), script_method());
    VObject o(c);
    last_getter_call.outcome = new VString(text("42"));
    // GET returned the string "42", but an operand of an expression must not stay a string, so it
    // arrives as a number whose integer value is 42.
    Value& operand = o.to_expr_operand(true);
    EXPECT_FALSE(operand.holds_string());
    EXPECT_EQ(operand.to_int(), 42);
    EXPECT_EQ(last_getter_call.parameter, nullptr) << "a getter without parameters gets none";
}

TEST_F(ClassModelConversion, GetWithMoreThanOneParameterFails) {
    c.insert_method(text("GET"), script_method(2));
    VObject o(c);
    // The declared parameters are counted before the getter is run: two are refused, and the
    // recorder has seen no call.
    Exception e = thrown_exception([&] { o.to_bool(); });
    EXPECT_EQ(comment_of(e), "scalar getter method can't have more then 1 parameter (has 2 parameters)");
    EXPECT_EQ(last_getter_call.calls, 0);
}
