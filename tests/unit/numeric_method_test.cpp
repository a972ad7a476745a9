// Which methods have a numeric form: those whose bodies only compute
// numbers in their own frames. Everything else (a store or read outside
// the frame, a native call, text or code arguments, an output of a value,
// a ^for that stores into its counter) must be left to the general
// executor, since a numeric run drops every effect but its result.
#include <string>

#include <gtest/gtest.h>

#include "core/string.h"
#include "engine/compile.h"
#include "engine/main_operators.h"
#include "engine/method.h"
#include "engine/numeric_method.h"
#include "engine/vclass.h"

namespace {

struct Numeric_case {
    const char* name;
    bool numeric;
};

// One method a case, each called from main so that it is compiled alone.
const char* const methods_source = R"(@main[]
@fib[n][a;b]
^if($n < 2){$result($n)}{
	$a($n - 1)
	$b($n - 2)
	$result(^fib($a) + ^fib($b))
}
@even[n]
^if($n == 0){$result(1)}{$result(^odd($n - 1))}
@odd[n]
^if($n == 0){$result(0)}{$result(^even($n - 1))}
@chain[n]
^if($n < 0){$result(-1)}($n == 0){$result(0)}{$result(1)}
@loops[n][i;s]
$s(0)^for[i](1;$n){$s($s + $i)}^while($s > 100){$s($s \ 2)}$result($s)
@calls_in_condition[n]
^if(^fib($n) > 3){$result(1)}{$result(0)}
@literal_arguments[]
$result(^fib(10) + ^even(4))
@field_store[n]
$total($n)$result($n)
@field_read[n]
$result($n + $total)
@caller_read[n]
$result($caller.n)
@native_call[n]
$result(^eval($n))
@text_argument[n]
$result(^fib[5])
@code_argument[n]
$result(^fib{5})
@call_in_argument[n]
$result(^fib(^fib($n)))
@expression_branch[n]
^if($n){$result(1)}(2)
@value_written[n]
$n
@counter_stored[n][i]
^for[i](1;$n){$i(5)}$result(1)
@calls_other[n]
$result(^field_store($n))
@rest[*all]
$result(1)
@separated[n][i;s]
$s(0)^for[i](1;$n){$s($s + 1)}[,]$result($s)
)";

const Numeric_case cases[] = {
    {"fib", true},
    {"even", true},
    {"odd", true},
    {"chain", true},
    {"loops", true},
    {"calls_in_condition", true},
    {"literal_arguments", true},
    {"field_store", false},
    {"field_read", false},
    {"caller_read", false},
    {"native_call", false},
    {"text_argument", false},
    {"code_argument", false},
    {"call_in_argument", false},
    {"expression_branch", false},
    {"value_written", false},
    {"counter_stored", false},
    {"calls_other", false},
    {"rest", false},
    {"separated", false},
};

TEST(NumericMethod, OnlyMethodsThatComputeNumbersInTheirFramesAreNumeric) {
    VClass& main_class = *new VClass(new String("MAIN", L_CLEAN));
    register_main_operators(main_class);
    Standalone_compile_environment& environment = *new Standalone_compile_environment();
    environment.register_class(main_class);
    compile(environment, main_class, methods_source, nullptr, environment.add_file_name("numeric.z"));
    for (const Numeric_case& tested : cases) {
        Method* method = main_class.get_method(*new String(tested.name, L_CLEAN));
        ASSERT_NE(method, nullptr) << tested.name;
        EXPECT_EQ(make_numeric_form(*method, main_class), tested.numeric) << tested.name;
    }
}

TEST(NumericMethod, AScriptIfInMainLeavesItsCallersToTheGeneralRun) {
    VClass& main_class = *new VClass(new String("MAIN", L_CLEAN));
    register_main_operators(main_class);
    Standalone_compile_environment& environment = *new Standalone_compile_environment();
    environment.register_class(main_class);
    compile(environment, main_class, "@main[]\n@if[a;b]\n$result(1)\n@f[n]\n^if($n){$result(1)}{$result(2)}\n",
            nullptr, environment.add_file_name("script_if.z"));
    Method* method = main_class.get_method(*new String("f", L_CLEAN));
    ASSERT_NE(method, nullptr);
    EXPECT_FALSE(make_numeric_form(*method, main_class));
}

}  // namespace
