// The runner of an SQL statement that gives back a single value, used by
// the sql methods of string, int and double.
#ifndef ZORVEL_CLASSES_DATA_SQL_QUERY_VALUE_H
#define ZORVEL_CLASSES_DATA_SQL_QUERY_VALUE_H

class Call_params;
class Request;
class String;
class Value;

// What the runner gives: the one cell's text (null when no cell arrived)
// and the value of the default option (null when the option is absent).
struct Sql_value_result {
    const String* cell;
    Value* default_value;
};

// Runs the statement code of parameter 0 with the options hash of
// parameter 1 (bind, limit, offset, default) over the request's current
// SQL connection; raises the runner's and the driver's errors.
Sql_value_result sql_query_value(Request& request, Call_params& params);

#endif
