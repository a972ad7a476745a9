// The single-value SQL runner.
#include "classes/data/sql_query_value.h"

#include "core/exception.h"

Sql_value_result sql_query_value(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "outside of 'connect' operator");
}
