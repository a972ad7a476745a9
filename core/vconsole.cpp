// The console object over standard input and output.
#include "core/vconsole.h"

#include <cstdio>
#include <cstring>

#include "core/exception.h"
#include "core/vstring.h"

namespace {

const int line_buffer_size = 1024;

}  // namespace

Value* VConsole::read_element(const String& name) {
    if (name_is(name, "line")) {
        char buffer[line_buffer_size];
        // fgets stops after a line feed, which stays in the text, or after 1023 bytes. A line of
        // 1500 bytes, line feed included, therefore comes back as 1023 bytes and then 477.
        if (!fgets(buffer, sizeof buffer, stdin))
            return nullptr;
        String* line = new String();
        line->append_cstr_copy(buffer, strlen(buffer), L_TAINTED);
        return new VString(*line);
    }
    if (name_is(name, "CLASS"))
        return this;
    if (name_is(name, "CLASS_NAME"))
        return new VString(*new String("console", L_CLEAN));
    throw Exception("zorvel.runtime", &name, "reading of invalid field");
}

Element_store VConsole::write_element(const String& name, Value* value, bool) {
    if (!name_is(name, "line"))
        throw Exception("zorvel.runtime", &name, "writing to invalid field");
    used_ = true;
    // A null value writes the empty void text, hence an empty line, since puts adds the line feed.
    // The flush hands each line over at once.
    const String& text = value ? value->string_or_throw() : shared_vvoid().string();
    puts(text.flatten());
    fflush(stdout);
    return Element_store::stored();
}
