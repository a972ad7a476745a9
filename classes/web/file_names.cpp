// The file class's methods on names as text: dirname, basename, justname,
// justext and fullpath. They never touch the disk; the results are cut from
// the given name, so its characters keep their languages.
#include <cstring>

#include "classes/web/file_natives.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

const String& name_param(Call_params& params) { return params.as_string(0, "file name must be string"); }

// The offset of the last c in text at or after from, -1 for none.
ptrdiff_t last_of(const char* text, size_t from, char c) {
    const char* found = strrchr(text + from, c);
    return found ? found - text : -1;
}

}  // namespace

// The part before the last '/' that is not the final character; "/" when
// that slash is the first character; "." without one.
void file_dirname(Request& request, Call_params& params) {
    const String& name = name_param(params);
    const char* text = name.flatten();
    size_t length = strlen(text);
    ptrdiff_t slash = -1;
    for (size_t i = 0; i + 1 < length; i++)
        if (text[i] == '/')
            slash = static_cast<ptrdiff_t>(i);
    if (slash < 0) {
        write_file_string(request, *new String(".", L_CLEAN));
        return;
    }
    write_file_string(request, name.mid(0, slash ? static_cast<size_t>(slash) : 1));
}

void file_basename(Request& request, Call_params& params) {
    const String& name = name_param(params);
    ptrdiff_t slash = last_of(name.flatten(), 0, '/');
    write_file_string(request, name.mid(static_cast<size_t>(slash + 1), name.byte_length()));
}

// After the last '/', up to the last '.' that follows it.
void file_justname(Request& request, Call_params& params) {
    const String& name = name_param(params);
    const char* text = name.flatten();
    size_t begin = static_cast<size_t>(last_of(text, 0, '/') + 1);
    ptrdiff_t dot = last_of(text, begin, '.');
    write_file_string(request, name.mid(begin, dot < 0 ? name.byte_length() : static_cast<size_t>(dot)));
}

// After the last '.' of the whole name; nothing at all without one.
void file_justext(Request& request, Call_params& params) {
    const String& name = name_param(params);
    ptrdiff_t dot = last_of(name.flatten(), 0, '.');
    if (dot < 0)
        return;
    write_file_string(request, name.mid(static_cast<size_t>(dot + 1), name.byte_length()));
}

// The disk path of a relative name without the document root before it, so
// a path from the root; only a path that really starts with the document
// root loses it.
void file_fullpath(Request& request, Call_params& params) {
    const String& name = name_param(params);
    if (name.flatten()[0] == '/') {
        write_file_string(request, name);
        return;
    }
    const String& path = file_disk_path(request, name);
    const String* root = request.document_root();
    const char* root_text = root ? root->flatten() : "";
    size_t drop = strlen(root_text);
    if (drop && (root_text[drop - 1] == '/' || root_text[drop - 1] == '\\'))
        --drop;
    if (!drop || strncmp(path.flatten(), root_text, drop) != 0) {
        write_file_string(request, path);
        return;
    }
    write_file_string(request, path.mid(drop, path.byte_length()));
}
