// Numeric methods: script methods whose bodies only compute numbers in
// their own frames. Their calls run a whole call tree at a time on plain
// numbers, in one stream of steps per method with the bodies of ^if,
// ^while and ^for inlined as jumps, dispatched by computed goto, and calls
// that switch to the callee's stream without recursing: no frame,
// junction, value or nested executor run is made, and a call's slots are
// the numbers its caller pushed.
//
// A method is numeric when its body holds only literal text (dropped, as
// its $result is set), numeric statements storing into its declared
// parameters and locals or $result, and MAIN's built-in ^if, ^while and
// ^for[variable] with (...) conditions and bounds and {...} bodies of the
// same kind; its expressions hold number literals, its own variables, the
// numeric operators and calls of MAIN methods that are numeric too, with
// (...) number arguments over the caller's variables.
//
// Such a tree has no effect but its result: it reads only its own frames,
// and the (...) parameters it reads are expressions over variables nothing
// in the tree can change, so reading them once at the call is reading them
// at every read. A run that meets anything else (an error to raise, a
// variable holding no number, $result left unset, the recursion guard
// near its limit, a loop's round limit, the interrupted flag) stops and the
// call is made the general way from its start, with numeric calls paused
// (Numeric_calls_paused_after_miss).
//
// The forms are made on a method's second call and stay valid while no
// method table changes (VStateless_class::method_tables_epoch).
#ifndef ZORVEL_ENGINE_NUMERIC_METHOD_H
#define ZORVEL_ENGINE_NUMERIC_METHOD_H

#include <cstdint>

#include "engine/method.h"
#include "engine/prepared_code.h"
#include "engine/stateless_class.h"

class Compiled_code;
class Request;

enum Numeric_call_outcome { NUMERIC_DECLINED, NUMERIC_DONE, NUMERIC_FAILED };

// Once pause() is called and while it lives, no call is tried as a
// numeric call: the general rerun of a call whose numeric run stopped
// makes its whole tree the general way.
class Numeric_calls_paused_after_miss {
public:
    Numeric_calls_paused_after_miss() = default;
    ~Numeric_calls_paused_after_miss() {
        if (engaged_)
            paused_ = was_paused_;
    }
    Numeric_calls_paused_after_miss(const Numeric_calls_paused_after_miss&) = delete;
    Numeric_calls_paused_after_miss& operator=(const Numeric_calls_paused_after_miss&) = delete;

    void pause() {
        engaged_ = true;
        was_paused_ = paused_;
        paused_ = true;
    }
    static bool active() { return paused_; }

private:
    static inline bool paused_ = false;
    bool engaged_ = false;
    bool was_paused_ = false;
};

// Whether a call of method is tried as a numeric call at all: a script
// method not known to be other under the current epoch, that has not
// missed too often, outside a general rerun.
const uint8_t numeric_miss_limit = 16;
inline bool numeric_call_may_run(const Method& method) {
#if ZORVEL_PREPARED
    return !method.native && method.numeric_misses < numeric_miss_limit &&
           method.not_numeric_epoch != uint32_t(VStateless_class::method_tables_epoch()) && !Numeric_calls_paused_after_miss::active();
#else
    (void)method;
    return false;
#endif
}

// A call of method (a script method) with parameters, made from the
// executor's INVOKE or INVOKE_EMIT. NUMERIC_DONE: the call ran as a numeric
// call, and its result was pushed (emit false; fresh tells whether the
// number pushed is one nothing else holds) or written (emit).
// NUMERIC_DECLINED: nothing ran. NUMERIC_FAILED: the run stopped, with
// nothing changed that a script can see; the caller makes the call the
// general way, under a paused Numeric_calls_paused_after_miss.
Numeric_call_outcome run_numeric_call(Request& request, Method& method, const Compiled_code* parameters, bool emit,
                                      bool& fresh);

// Makes the numeric form of method, and of the methods it calls, with
// main_class as MAIN, unless it has one under the current epoch; true when
// the method is numeric. For tools that check the making on its own.
bool make_numeric_form(Method& method, VStateless_class& main_class);

#endif
