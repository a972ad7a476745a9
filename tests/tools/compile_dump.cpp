// zorvel-compile-dump: a developer tool that compiles one script file and
// prints the compiled code of every method it declares, or the positioned
// compile error. Usage: zorvel-compile-dump file.z
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <gc.h>

#include "core/exception.h"
#include "core/string.h"
#include "engine/code_dump.h"
#include "engine/compile_actions.h"
#include "engine/compile_error.h"
#include "engine/compile_state.h"
#include "engine/stateless_class.h"

int main(int argc, char** argv) {
    GC_disable();
    if (argc != 2) {
        fprintf(stderr, "usage: %s file.z\n", argv[0]);
        return 22;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        fprintf(stderr, "%s: can not read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::stringstream source;
    source << file.rdbuf();
    char* text = safe_strdup(source.str().c_str());
    VStateless_class* main_class = new VStateless_class(new String("MAIN", L_CLEAN), nullptr);
    try {
        Compile_state state(nullptr, main_class, text, 0);
        int result = parse_source(state);
        for (const Method_declaration* declaration : recorded_declarations()) {
            if (declaration->name)
                std::cout << "@" << dump_code(*declaration->name);
            if (declaration->code)
                std::cout << dump_code(*declaration->code, 1);
        }
        if (result != 0)
            raise_compile_error(state, argv[1]);
    } catch (const Exception& e) {
        std::cout << (e.comment() ? e.comment() : "<no comment>") << "\n";
        return 1;
    }
    return 0;
}
