// MHash: the class object of hash values. Its methods merge and compare
// hashes, test and remove keys, reach pairs by position, list the keys as a
// table, iterate the pairs with a loop body (the hash locked meanwhile) and
// fill a hash from an SQL query. A constructor call runs a method on a new
// empty hash.
#ifndef ZORVEL_CLASSES_DATA_HASH_CLASS_H
#define ZORVEL_CLASSES_DATA_HASH_CLASS_H

#include "engine/methoded.h"

class VHash;

class MHash : public Methoded {
public:
    MHash();

    // A new empty hash.
    Value* new_instance(Pool& pool) override;
};

// The process's hash class, made on the first call.
MHash& hash_class_object();

// The hash a method of the hash class runs on; anything else (an object of
// a class derived from hash) fails with "method can be called on hash only".
VHash& self_hash(Request& request);

#endif
