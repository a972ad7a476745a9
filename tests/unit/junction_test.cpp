// Junctions: the junction value, the kinds of binding, and a code junction's
// road outward as the write contexts it was registered in end, to its death
// with the method frame.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/vbool.h"
#include "core/vhash.h"
#include "engine/code_frame.h"
#include "engine/compiled_code.h"
#include "engine/junction.h"
#include "engine/method.h"
#include "engine/wcontext.h"
#include "engine/wwrapper.h"
#include "thrown_exception.h"

namespace {

// Code junctions need a method frame, which only the call machinery makes.
// Junctions store the frame without looking into it, so a root context
// stands in for one here.
VMethodFrame& stand_in_frame(WContext& root) { return *reinterpret_cast<VMethodFrame*>(&root); }

// root has no parent, so a junction handed outward as far as root stays there until the test ends.
// The tests compare the addresses of self, read_context and code with what a junction gives back;
// the code is never run.
struct JunctionFixture : ::testing::Test {
    WContext root{nullptr};
    VHash self;
    VHash read_context;
    Compiled_code code;

    // A code junction written in context and registered there, as storing a
    // code block does.
    VJunction& store_code_in(WContext& context) {
        // Made with new and not deleted here, because callers go on reading the junction after
        // context has ended.
        VJunction& junction =
            *new VJunction(Junction::for_code(&self, stand_in_frame(root), &read_context, &context, code));
        // Naming context in for_code only sets the binding. Registering puts the junction on the
        // list that context hands to its parent when it ends.
        context.register_junction(junction);
        return junction;
    }
};

TEST_F(JunctionFixture, ValueOperations) {
    VJunction& junction = *new VJunction(Junction::for_code(&self, stand_in_frame(root), &read_context, &root, code));
    EXPECT_STREQ(junction.type_name(), "junction");
    EXPECT_FALSE(junction.defined());
    EXPECT_FALSE(junction.to_bool());
    // Compared by address: as an operand a junction turns into the very object VBool::get(false)
    // returns, not an equal one.
    EXPECT_EQ(&junction.to_expr_operand(false), &VBool::get(false));
    EXPECT_EQ(junction.to_junction(), &junction.junction());
    EXPECT_EQ(junction.class_of(), nullptr);
    EXPECT_EQ(junction.to_string(), nullptr);
}

TEST_F(JunctionFixture, ElementsAreClassAndClassNameOnly) {
    VJunction& junction = *new VJunction(Junction::for_code(&self, stand_in_frame(root), &read_context, &root, code));
    // CLASS gives the junction itself even though class_of() is null, so the two must not be
    // derived from each other.
    EXPECT_EQ(junction.read_element(*new String("CLASS", L_CLEAN)), &junction);
    Value* class_name = junction.read_element(*new String("CLASS_NAME", L_CLEAN));
    ASSERT_NE(class_name, nullptr);
    EXPECT_STREQ(class_name->type_name(), "string");
    EXPECT_STREQ(class_name->to_string()->flatten(), "junction");

    // Any name but those two throws instead of returning null, which a caller could mistake for an
    // empty element.
    Exception e = thrown_exception([&] { junction.read_element(*new String("name", L_CLEAN)); });
    EXPECT_STREQ(e.type(), "zorvel.runtime");
    EXPECT_STREQ(e.comment(), "is 'junction', it has no elements");
}

TEST_F(JunctionFixture, KindsSetTheirOwnFields) {
    Method& method = *new Method();
    const String& name = *new String("missing", L_CLEAN);

    // The write context may be null from the start without the junction being dead, so is_dead()
    // cannot be judged by that field alone.
    const Junction code_junction = Junction::for_code(&self, stand_in_frame(root), &read_context, nullptr, code);
    EXPECT_TRUE(code_junction.is_code());
    EXPECT_EQ(code_junction.method(), nullptr);
    EXPECT_EQ(code_junction.write_context(), nullptr);
    EXPECT_EQ(code_junction.read_context(), &read_context);
    EXPECT_FALSE(code_junction.is_dead());

    // A method junction has no method frame and is still alive: a missing frame means death only
    // for a code junction.
    const Junction method_junction = Junction::for_method(self, method);
    EXPECT_FALSE(method_junction.is_code());
    EXPECT_EQ(method_junction.self(), &self);
    EXPECT_EQ(method_junction.method(), &method);
    EXPECT_EQ(method_junction.method_frame(), nullptr);
    EXPECT_FALSE(method_junction.is_dead());
    EXPECT_FALSE(method_junction.is_getter());
    EXPECT_EQ(method_junction.element_name(), nullptr);

    // The last argument decides is_getter(). The element name is kept as a pointer to the caller's
    // String, and is null for an accessor without one.
    const Junction default_getter = Junction::for_accessor(self, method, &name, true);
    EXPECT_EQ(default_getter.element_name(), &name);
    EXPECT_TRUE(default_getter.is_getter());
    EXPECT_FALSE(Junction::for_accessor(self, method, nullptr, false).is_getter());
}

TEST_F(JunctionFixture, EndingContextsHandTheJunctionOutward) {
    VJunction* junction;
    {
        WWrapper bracket(&root);
        {
            // The contexts nest as root, bracket, block, and end from the inside out. Each end
            // moves the junction one step.
            VCodeFrame block(bracket);
            junction = &store_code_in(block);
        }
        // The block has ended and bracket has not: the same junction object now names bracket, and
        // bracket lists it once, ready for the next step.
        EXPECT_EQ(junction->junction().write_context(), &bracket);
        ASSERT_EQ(bracket.junction_count(), 1u);
        EXPECT_EQ(bracket.junction(0), junction);
    }
    // Only the write context has moved, from block over bracket to root. The method frame and read
    // context stay as for_code set them.
    const Junction& binding = junction->junction();
    EXPECT_EQ(binding.write_context(), &root);
    EXPECT_EQ(binding.method_frame(), &stand_in_frame(root));
    EXPECT_EQ(binding.read_context(), &read_context);
    EXPECT_FALSE(binding.is_dead());
    EXPECT_EQ(root.junction_count(), 1u);
}

// A block stored inside a bracketed value, run after the bracket has ended:
// the code frame it runs in now writes $.name into the enclosing value.
TEST_F(JunctionFixture, StoredBlockReachesTheEnclosingContextAfterItsBracket) {
    WWrapper outer_bracket(&root);
    VJunction* junction;
    {
        WWrapper inner_bracket(&outer_bracket);
        junction = &store_code_in(inner_bracket);
    }
    // The write context is dereferenced unchecked, which holds because inner_bracket had a parent
    // to hand the junction to. A dead junction would give null here.
    VCodeFrame run(*junction->junction().write_context());
    run.write_element(*new String("name", L_CLEAN), new VHash(), false);
    // run is still open at this point, so the write went straight through to outer_bracket and was
    // not held back until run ended.
    ASSERT_NE(outer_bracket.value(), nullptr);
    EXPECT_NE(outer_bracket.value()->read_element(*new String("name", L_CLEAN)), nullptr);
}

TEST_F(JunctionFixture, JunctionDiesWithTheContextThatHasNoParent) {
    VJunction* junction;
    {
        WContext frame(nullptr);
        WWrapper bracket(&frame);
        junction = &store_code_in(bracket);
        // Releasing by hand empties the bracket before it ends, so its own end has nothing left to
        // pass on. frame ends after bracket and, having no parent, kills the junction.
        bracket.release_junctions();
        EXPECT_EQ(bracket.junction_count(), 0u);
        EXPECT_EQ(frame.junction_count(), 1u);
    }
    // Death clears the frame and both contexts, which may be gone by now, but keeps self and code.
    const Junction& binding = junction->junction();
    EXPECT_TRUE(binding.is_dead());
    EXPECT_EQ(binding.method_frame(), nullptr);
    EXPECT_EQ(binding.read_context(), nullptr);
    EXPECT_EQ(binding.write_context(), nullptr);
    EXPECT_EQ(binding.self(), &self);
    EXPECT_EQ(binding.code(), &code);
}

TEST_F(JunctionFixture, ReleasingTwiceHandsEachJunctionOnOnce) {
    WWrapper bracket(&root);
    store_code_in(bracket);
    store_code_in(bracket);
    bracket.release_junctions();
    // The first release emptied the list, so this one does nothing. Handing the two junctions on
    // again would bring root to 4.
    bracket.release_junctions();
    EXPECT_EQ(root.junction_count(), 2u);
}

TEST_F(JunctionFixture, ContextsLeftByAnExceptionStillEnd) {
    VJunction* junction = nullptr;
    try {
        // Both contexts live inside the try block, so unwinding has ended them before the checks:
        // collected first, passing the junction to frame, then frame, where it dies.
        WContext frame(nullptr);
        WObjectPoolWrapper collected(&frame);
        junction = &store_code_in(collected);
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error&) {
    }
    ASSERT_NE(junction, nullptr);
    EXPECT_TRUE(junction->junction().is_dead());
}

#ifndef NDEBUG
TEST_F(JunctionFixture, DebugBuildStopsWhenADeadJunctionRuns) {
    VJunction& junction = *new VJunction(Junction::for_code(&self, stand_in_frame(root), &read_context, &root, code));
    junction.junction().assert_alive();
    // Rebinding to no context kills the junction directly, without a context having to end. The
    // call before it shows that a live junction passes the same check.
    Junction::rebind(junction, nullptr);
    EXPECT_DEATH(junction.junction().assert_alive(), "dead junction");
}
#endif

}  // namespace
