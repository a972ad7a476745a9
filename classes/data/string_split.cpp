// Splitting a string into a table of pieces: split (with direction and shape
// options and a column name), lsplit and rsplit. Every occurrence of the
// delimiter ends a piece; the pieces keep the languages of their characters.
#include <cstring>

#include "classes/data/string_natives.h"
#include "classes/data/vtable.h"
#include "core/exception.h"
#include "core/table.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

struct Split_shape {
    bool from_right;
    bool horizontal;
};

// The option letters, each standing for one flag that its opposite excludes.
enum Split_flag { SPLIT_LEFT = 1, SPLIT_RIGHT = 2, SPLIT_HORIZONTAL = 4, SPLIT_VERTICAL = 8 };

struct Split_letter {
    char lower;
    char upper;
    int flag;
    int opposite;
};

const Split_letter split_letters[] = {
    {'l', 'L', SPLIT_LEFT, SPLIT_RIGHT},
    {'r', 'R', SPLIT_RIGHT, SPLIT_LEFT},
    {'h', 'H', SPLIT_HORIZONTAL, SPLIT_VERTICAL},
    {'v', 'V', SPLIT_VERTICAL, SPLIT_HORIZONTAL},
};

// The shape the options text asks for; no letters: vertical from the left.
Split_shape parse_split_options(const String& options) {
    const char* text = options.flatten();
    int flags = 0;
    for (const Split_letter& letter : split_letters) {
        if (!strchr(text, letter.lower) && !strchr(text, letter.upper))
            continue;
        if (flags & letter.opposite)
            throw Exception("zorvel.runtime", &options, "conflicting split options");
        flags |= letter.flag;
    }
    return {(flags & SPLIT_RIGHT) != 0, (flags & SPLIT_HORIZONTAL) != 0};
}

const String& default_column_name() {
    static const String* made = new String("piece", L_CLEAN);
    return *made;
}

// The delimiter, parameter 0 of every split method.
const String& delimiter_parameter(Call_params& params) { return params.as_string(0, "delimiter must not be code"); }

// Cuts self at every occurrence of the delimiter and writes the pieces as a
// table of the given shape.
void split_into_table(Request& request, const String& delimiter, Split_shape shape, const String& column_name) {
    Array<const String*>& pieces = *new Array<const String*>();
    size_t position = 0;
    self_text(request).split_by_string(pieces, position, delimiter.chars(), Language(0));
    size_t count = pieces.count();
    auto piece = [&](size_t index) { return pieces.get(shape.from_right ? count - 1 - index : index); };

    Table* table;
    if (shape.horizontal) {
        table = new Table(nullptr, 1);
        Table_row& row = *new Table_row(count);
        for (size_t index = 0; index < count; ++index)
            row.push(piece(index));
        table->push(&row);
    } else {
        Table_columns& columns = *new Table_columns(1);
        columns.push(&column_name);
        table = new Table(&columns, count);
        for (size_t index = 0; index < count; ++index)
            table->push(&(new Table_row(1))->push(piece(index)));
    }
    request.write_result(*new VTable(*table));
}

}  // namespace

void string_split(Request& request, Call_params& params) {
    const String& delimiter = delimiter_parameter(params);
    Split_shape shape{false, false};
    if (params.count() > 1)
        shape = parse_split_options(params.as_string(1, "options must not be code"));
    const String* column_name = &default_column_name();
    if (params.count() > 2) {
        const String& given = params.as_string(2, "column name must be string");
        if (!given.is_empty()) {
            if (shape.horizontal)
                throw Exception("zorvel.runtime", &given, "column name can't be specified with horisontal split");
            column_name = &given;
        }
    }
    split_into_table(request, delimiter, shape, *column_name);
}

void string_lsplit(Request& request, Call_params& params) {
    split_into_table(request, delimiter_parameter(params), {false, false}, default_column_name());
}

void string_rsplit(Request& request, Call_params& params) {
    split_into_table(request, delimiter_parameter(params), {true, false}, default_column_name());
}
