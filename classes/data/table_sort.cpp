// ^table.sort{key maker}[order]: a new table of the same rows ordered by a
// key that the key maker gives for each row. The first row's key decides
// whether all keys are texts (compared by bytes) or numbers. The sort is
// stable; descending order walks the sorted rows backwards, so rows with
// equal keys come out in reverse.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "classes/data/table_methods.h"
#include "classes/data/vtable.h"
#include "core/charset.h"
#include "core/memory.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

// One row's key: a flat text or a number. Entries live in collected memory
// because they point at the keys' texts.
struct Sort_entry {
    const char* text;
    double number;
};

// Numbers by value, with every NaN after every number and equal to the
// others, so that the order is a strict weak one whatever the keys.
bool number_less(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }

// Text keys of a KOI8-R source are compared in Unicode order, as UTF-8.
bool sorts_as_utf8(const Charset& source) { return strcmp(source.name_cstr(), "KOI8-R") == 0; }

const char* text_key(Value& key, const Charset* transcoding_from) {
    const String& text = key.string_or_throw();
    const char* flat = text.flatten();
    if (!transcoding_from || !*flat)
        return flat;
    Text_buffer utf8 = transcoding_from->transcodeToUTF8(flat, text.byte_length());
    return utf8.text;
}

}  // namespace

void table_sort(Request& request, Call_params& params) {
    Value& key_maker = params.check_junction(0, true, "key-maker must be code");
    bool descending = false;
    if (params.count() > 1)
        descending = name_is(params.as_string(1, "order must not be code"), "desc");
    VTable& self = self_vtable(request);
    Table& table = self.table();

    size_t count = table.count();
    Sort_entry* entries = safe_malloc_array<Sort_entry>(count ? count : 1);
    const Charset* transcoding_from = sorts_as_utf8(*request.charsets().source) ? request.charsets().source : nullptr;
    bool text_keys = false;
    for (size_t row = 0; row < count; ++row) {
        table.set_current(row);
        Value& key = request.evaluate(key_maker, true).as_value().to_expr_operand(true);
        if (row == 0)
            text_keys = key.holds_string();
        if (text_keys)
            entries[row].text = text_key(key, transcoding_from);
        else
            entries[row].number = key.to_double();
    }

    // The order is worked out on row indexes, which hold no pointers.
    std::vector<size_t> order(count);
    for (size_t row = 0; row < count; ++row)
        order[row] = row;
    if (text_keys)
        std::stable_sort(order.begin(), order.end(), [entries](size_t a, size_t b) {
            return strcmp(entries[a].text, entries[b].text) < 0;
        });
    else
        std::stable_sort(order.begin(), order.end(), [entries](size_t a, size_t b) {
            return number_less(entries[a].number, entries[b].number);
        });

    Table& sorted = *new Table(table.columns(), count);
    for (size_t step = 0; step < count; ++step)
        sorted.push(table.get(order[descending ? count - 1 - step : step]));
    GC_FREE(entries);
    self.set_table(sorted);
}
