// zorvel-compile-dump: a developer tool that compiles one script file and
// prints the compiled code of every method it declares, each after its class
// and name, or the compile error. Usage: zorvel-compile-dump file.z
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <gc.h>

#include "core/exception.h"
#include "core/string.h"
#include "engine/code_dump.h"
#include "engine/compile.h"
#include "engine/compiled_code.h"
#include "engine/method.h"
#include "engine/vclass.h"

namespace {

void print_methods(const Standalone_compile_environment& environment) {
    for (const auto* defined : environment.defined_methods()) {
        std::cout << "@" << defined->owner->name_cstr() << ":" << defined->name->flatten() << "\n";
        std::cout << dump_code(*defined->method->code, 1);
    }
}

}  // namespace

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
    VStateless_class* main_class = new VClass(new String("MAIN", L_CLEAN));
    Standalone_compile_environment* environment = new Standalone_compile_environment();
    environment->register_class(*main_class);
    unsigned file_number = environment->add_file_name(argv[1]);
    try {
        compile(*environment, *main_class, text, nullptr, file_number);
    } catch (const Exception& e) {
        print_methods(*environment);
        std::cout << (e.comment() ? e.comment() : "<no comment>") << "\n";
        return 1;
    }
    print_methods(*environment);
    return 0;
}
