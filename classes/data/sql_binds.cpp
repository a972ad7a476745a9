// Making the bind variables of a query from a script hash and storing the
// values a driver returned.
#include "classes/data/sql_binds.h"

#include "core/memory.h"
#include "core/vstring.h"

// Sizes the array from the hash and fills one slot per element, with count doubling as the next
// free index. The store pass walks the same slots after the query and puts back just those flagged
// in were_updated.
Sql_bind_array make_sql_binds(const HashStringValue& hash) {
    Sql_bind_array binds;
    binds.values = safe_malloc_array<SQL_Bind_value>((size_t)hash.count());
    hash.for_each([&](CORD key, Value* element) {
        SQL_Bind_value& bind = binds.values[binds.count++];
        bind.name = CORD_to_const_char_star(key, 0);
        bind.value = String::untaint(element->string_or_throw(), L_AS_IS, nullptr, nullptr).flatten();
        bind.is_null = element->holds_void();
        bind.were_updated = false;
    });
    return binds;
}

void store_sql_binds(HashStringValue& hash, const Sql_bind_array& binds) {
    for (unsigned int i = 0; i < binds.count; ++i) {
        const SQL_Bind_value& bind = binds.values[i];
        // Tested before is_null, which make_sql_binds also sets for void inputs: a void the driver
        // left alone is skipped here.
        if (!bind.were_updated)
            continue;
        Value* value = bind.is_null ? static_cast<Value*>(&shared_vvoid())
                                    : new VString(*new String(bind.value, L_TAINTED));
        hash.put(String::Chars(bind.name, 0), value);
    }
}
