// The hash class: the methods of hash values. Every method refuses a hash
// that foreach is iterating ("can not modify hash (flocked)"), even the ones
// that only read it, at the step where it first touches its pairs. An
// argument without a hash form (a string, a number, a table) makes add,
// sub, union, intersection and intersects do nothing.
#include "classes/data/hash_class.h"

#include "classes/data/hash_sql.h"
#include "classes/data/vtable.h"
#include "core/exception.h"
#include "core/table.h"
#include "core/value_classes.h"
#include "core/vbool.h"
#include "core/vhash.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/builtin_classes.h"
#include "engine/call_params.h"
#include "engine/calling_frame.h"
#include "engine/loop_body.h"
#include "engine/method_frame.h"
#include "engine/request.h"

namespace {

// The hash form of the hash argument, null when it has none; code fails.
HashStringValue* argument_hash(Call_params& params) {
    return params.check_junction(0, false, "param must be hash").to_hash();
}

// Releases the foreach lock of a hash when the loop ends by any road.
class Hash_lock {
public:
    explicit Hash_lock(VHash& hash) : hash_(hash) { hash_.set_locked(true); }
    ~Hash_lock() { hash_.set_locked(false); }
    Hash_lock(const Hash_lock&) = delete;
    Hash_lock& operator=(const Hash_lock&) = delete;

private:
    VHash& hash_;
};

// create and add: the pairs of the argument go into self, replacing values
// of keys self has; a hash argument's defined default becomes self's.
void hash_add(Request& request, Call_params& params) {
    if (params.count() == 0)
        return;
    HashStringValue* source = argument_hash(params);
    if (!source)
        return;
    VHash& self = self_hash(request);
    HashStringValue& target = self.modifiable_hash();
    if (source == &target)
        return;
    for (const HashStringValue::Pair* pair = source->first(); pair; pair = pair->next)
        target.put(String::Chars(pair->key), pair->value);
    if (Value* other = params[0].as_type("hash")) {
        Value* other_default = static_cast<VHash*>(other)->default_value();
        if (other_default && other_default->defined())
            self.set_default_value(other_default);
    }
}

// Removes the argument's keys from self; self as argument empties it.
void hash_sub(Request& request, Call_params& params) {
    HashStringValue* other = argument_hash(params);
    if (!other)
        return;
    HashStringValue& target = self_hash(request).modifiable_hash();
    if (other == &target) {
        target.clear();
        return;
    }
    for (const HashStringValue::Pair* pair = other->first(); pair; pair = pair->next)
        target.remove(String::Chars(pair->key));
}

// A new hash: self's pairs, then the argument's pairs of keys self lacks.
void hash_union(Request& request, Call_params& params) {
    HashStringValue& self = self_hash(request).modifiable_hash();
    HashStringValue& united = *new HashStringValue(self);
    if (HashStringValue* other = argument_hash(params))
        for (const HashStringValue::Pair* pair = other->first(); pair; pair = pair->next)
            united.put_if_absent(String::Chars(pair->key), pair->value);
    request.write_result(*new VHash(united));
}

// A new hash of self's pairs whose keys the argument has, in self's order.
void hash_intersection(Request& request, Call_params& params) {
    VHash& common = *new VHash();
    if (HashStringValue* other = argument_hash(params)) {
        HashStringValue& self = self_hash(request).modifiable_hash();
        HashStringValue& target = common.modifiable_hash();
        for (const HashStringValue::Pair* pair = self.first(); pair; pair = pair->next) {
            String::Chars key(pair->key);
            if (other->get(key))
                target.put_if_absent(key, pair->value);
        }
    }
    request.write_result(common);
}

// Whether self and the argument share a key.
void hash_intersects(Request& request, Call_params& params) {
    bool found = false;
    if (HashStringValue* other = argument_hash(params)) {
        HashStringValue& self = self_hash(request).modifiable_hash();
        for (const HashStringValue::Pair* pair = self.first(); pair && !found; pair = pair->next)
            found = other->get(String::Chars(pair->key)) != nullptr;
    }
    request.write_result(VBool::get(found));
}

void hash_delete(Request& request, Call_params& params) {
    const String& key = params.as_string(0, "key must be string");
    self_hash(request).modifiable_hash().remove(key.chars());
}

void hash_contains(Request& request, Call_params& params) {
    const String& key = params.as_string(0, "key must be string");
    bool found = self_hash(request).modifiable_hash().get(key.chars()) != nullptr;
    request.write_result(VBool::get(found));
}

// The keys as a one-column table, each a tainted string.
void hash_keys(Request& request, Call_params& params) {
    const String& column = params.count() ? params.as_string(0, "column name must be string")
                                          : *new String("key", L_CLEAN);
    Table_columns& columns = *new Table_columns(1);
    columns.push(&column);
    VHash& self = self_hash(request);
    Table& table = *new Table(&columns, static_cast<size_t>(self.elements().count()));
    for (const HashStringValue::Pair* pair = self.modifiable_hash().first(); pair; pair = pair->next) {
        Table_row& row = *new Table_row(1);
        row.push(new String(String::Chars(pair->key), L_TAINTED));
        table.push(&row);
    }
    request.write_result(*new VTable(table));
}

void hash_count(Request& request, Call_params&) {
    request.write_result(*new VInt(self_hash(request).modifiable_hash().count()));
}

// The pair's value at a position: "first", "last" or a number, negative
// from the end; nothing out of range.
void hash_at(Request& request, Call_params& params) {
    HashStringValue& self = self_hash(request).modifiable_hash();
    int count = self.count();
    Value& whence = params[0];
    int position;
    if (whence.holds_string()) {
        const String& text = *whence.to_string();
        if (name_is(text, "last"))
            position = count - 1;
        else if (name_is(text, "first"))
            position = 0;
        else
            throw Exception("zorvel.runtime", &text, "whence must be 'first', 'last' or expression");
    } else {
        position = request.evaluate(whence, false).as_value().to_int();
        if (position < 0)
            position += count;
    }
    if (position < 0 || position >= count)
        return;
    const HashStringValue::Pair* pair = self.first();
    if (position == count - 1) {
        while (pair->next)
            pair = pair->next;
    } else {
        for (int step = 0; step < position; ++step)
            pair = pair->next;
    }
    request.write_context()->write_any(*pair->value, request.language());
}

// Runs the body once per pair with the key and value variables set in the
// calling method; break and continue work, the hash stays locked meanwhile.
void hash_foreach(Request& request, Call_params& params) {
    Loop_depth_guard depth(request);
    const String& key_name = params.as_string(0, "key-var name must be string");
    const String& value_name = params.as_string(1, "value-var name must be string");
    Value& body = params.check_junction(2, true, "body must be code");
    Value* separator = optional_separator(params, 3);
    VMethodFrame& caller = calling_frame(request);
    VHash& self = self_hash(request);
    HashStringValue& pairs = self.modifiable_hash();
    Hash_lock lock(self);
    Loop_body loop(request, body, separator);
    for (HashStringValue::Pair* pair = pairs.first(); pair; pair = pair->next) {
        if (!key_name.is_empty())
            request.write_element(caller, key_name, new VString(*new String(String::Chars(pair->key), L_TAINTED)));
        if (!value_name.is_empty())
            request.write_element(caller, value_name, pair->value);
        if (loop.run_round())
            return;
    }
}

Methoded* make_hash_class() { return &hash_class_object(); }

Builtin_class_provider provider(BUILTIN_HASH, make_hash_class);

}  // namespace

MHash::MHash() : Methoded("hash") {
    register_native("create", Method::CT_DYNAMIC, hash_add, 0, 1);
    register_native("add", Method::CT_DYNAMIC, hash_add, 1, 1);
    register_native("sub", Method::CT_DYNAMIC, hash_sub, 1, 1);
    register_native("union", Method::CT_DYNAMIC, hash_union, 1, 1);
    register_native("intersection", Method::CT_DYNAMIC, hash_intersection, 1, 1);
    register_native("intersects", Method::CT_DYNAMIC, hash_intersects, 1, 1);
    register_native("delete", Method::CT_DYNAMIC, hash_delete, 1, 1);
    register_native("contains", Method::CT_DYNAMIC, hash_contains, 1, 1);
    register_native("contain", Method::CT_DYNAMIC, hash_contains, 1, 1);
    register_native("sql", Method::CT_DYNAMIC, hash_sql, 1, 2);
    register_native("_keys", Method::CT_DYNAMIC, hash_keys, 0, 1);
    register_native("_count", Method::CT_DYNAMIC, hash_count, 0, 0);
    register_native("foreach", Method::CT_DYNAMIC, hash_foreach, 3, 4);
    register_native("_at", Method::CT_DYNAMIC, hash_at, 1, 1);
}

Value* MHash::new_instance(Pool&) { return new VHash(); }

MHash& hash_class_object() {
    static MHash* made = nullptr;
    if (!made) {
        made = new MHash();
        hash_class = made;
    }
    return *made;
}

VHash& self_hash(Request& request) {
    VHash* self = dynamic_cast<VHash*>(&request.method_frame()->self());
    if (!self)
        throw Exception("zorvel.runtime", nullptr, "method can be called on hash only");
    return *self;
}
