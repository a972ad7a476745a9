// The new hashes the web objects hand out for their tables ($form:fields,
// $request:argv, $response:headers ...), so that a script changing one does
// not change the object.
#ifndef ZORVEL_CLASSES_WEB_HASH_COPY_H
#define ZORVEL_CLASSES_WEB_HASH_COPY_H

#include "core/value.h"

class VHash;

// A new script hash with the same entries in the same order.
VHash& new_hash_copy(const HashStringValue& source);

#endif
