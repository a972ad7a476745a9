// Temporary: a file class holding only exec and cgi, so that the script
// tests of child processes run before the whole file class is merged in.
// Delete this file when the real file class (file_class.cpp) arrives.
#include "classes/web/file_exec.h"
#include "classes/web/vfile.h"
#include "core/value_classes.h"
#include "engine/builtin_classes.h"
#include "engine/methoded.h"

namespace {

class MFile_exec_only : public Methoded {
public:
    MFile_exec_only() : Methoded("file") {
        register_native("cgi", Method::CT_DYNAMIC, file_cgi, 1, 53);
        register_native("exec", Method::CT_DYNAMIC, file_exec, 1, 53);
    }
    Value* new_instance(Pool&) override { return new VFile(); }
};

Methoded* make_file_class() {
    static MFile_exec_only* made = nullptr;
    if (!made) {
        made = new MFile_exec_only();
        file_class = made;
    }
    return made;
}

Builtin_class_provider provider(BUILTIN_FILE, make_file_class);

}  // namespace
