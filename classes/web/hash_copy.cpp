// Copies of the web objects' tables.
#include "classes/web/hash_copy.h"

#include "core/vhash.h"

// Copies the entries into a new hash; the Value pointers are shared, so nested values are not
// duplicated.
VHash& new_hash_copy(const HashStringValue& source) {
    VHash& copy = *new VHash();
    HashStringValue& elements = copy.modifiable_hash();
    source.for_each([&elements](CORD key, Value* value) { elements.put(String::Chars(key), value); });
    return copy;
}
