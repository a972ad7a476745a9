// The match method of the string class.
#include "classes/data/string_match.h"

#include "core/exception.h"

void string_match(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "match is not available yet");
}
