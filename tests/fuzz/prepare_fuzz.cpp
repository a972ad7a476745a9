// A libFuzzer target: compiles arbitrary source text into a fresh MAIN
// class and builds the prepared form of every code array of every method
// the compile yields (bodies and all the arrays nested in them), and the
// numeric form of every method that has one. A compile
// error is an expected outcome; a crash, a hang or a sanitizer report is a
// fault.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <gc.h>

#include "core/exception.h"
#include "core/memory.h"
#include "core/string.h"
#include "engine/compile.h"
#include "engine/compiled_code.h"
#include "engine/method.h"
#include "engine/numeric_method.h"
#include "engine/prepared_code.h"
#include "engine/vclass.h"

namespace {

// Prepares code and every array its code words name, depth first.
void prepare_tree(const Compiled_code* code, int depth) {
    if (!code || depth > 200)
        return;
    Prepared_code::prepare(*code);
    size_t index = 0;
    while (index < code->count()) {
        uint32_t op = code->op_at(index);
        Operand_kind kinds[5];
        int operands = operation_operands(op, kinds);
        for (int i = 0; i < operands && index + 1 + i < code->count(); ++i)
            if (kinds[i] == OPERAND_CODE)
                prepare_tree(code->get(index + 1 + i).code, depth + 1);
        index += 1 + operands;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* text = safe_malloc_text(size + 1);
    memcpy(text, data, size);
    text[size] = 0;
    VStateless_class* main_class = new VClass(new String("MAIN", L_CLEAN));
    Standalone_compile_environment* environment = new Standalone_compile_environment();
    environment->register_class(*main_class);
    unsigned file_number = environment->add_file_name("fuzz.z");
    try {
        compile(*environment, *main_class, text, nullptr, file_number);
    } catch (const Exception&) {
    }
    for (const auto* defined : environment->defined_methods()) {
        prepare_tree(defined->method->code, 0);
        make_numeric_form(*defined->method, *main_class);
    }
    return 0;
}
