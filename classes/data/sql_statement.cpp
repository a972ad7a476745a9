// The shared steps of the sql methods: options, row counts, the statement
// in the sql language, and the run through the current connection.
#include "classes/data/sql_statement.h"

#include <cmath>

#include "classes/data/method_options.h"
#include "core/exception.h"
#include "engine/call_params.h"
#include "engine/request.h"
#include "services/sql_driver.h"
#include "services/sql_link.h"

static_assert(sizeof(unsigned long) == sizeof(uint64_t), "the driver takes row counts as unsigned long");

namespace {

// 2^64, the first double no unsigned 64-bit count holds.
const double row_count_end = 18446744073709551616.0;

// number as a count, saturating: below 0 gives 0, NaN if_nan, from 2^64 up
// all bits set. Checked before the cast, which is undefined out of range.
uint64_t saturated_row_count(double number, uint64_t if_nan) {
    if (std::isnan(number))
        return if_nan;
    if (number < 0)
        return 0;
    if (number >= row_count_end)
        return SQL_Driver::unlimited_rows;
    return static_cast<uint64_t>(number);
}

}  // namespace

uint64_t sql_limit_rows(double number) { return saturated_row_count(number, SQL_Driver::unlimited_rows); }

uint64_t sql_offset_rows(double number) { return saturated_row_count(number, 0); }

Sql_query_options read_sql_query_options(Request& request, Call_params& params, int index, bool takes_default) {
    Sql_query_options read;
    HashStringValue* options = options_hash_param(params, index);
    if (!options)
        return read;
    int recognised = 0;
    if (Value* bind = take_option(*options, "bind", recognised))
        read.bind_hash = bind->to_hash();
    if (Value* limit = take_option(*options, "limit", recognised))
        read.limit = sql_limit_rows(request.evaluate_to_value(*limit).to_double());
    if (Value* offset = take_option(*options, "offset", recognised))
        read.offset = sql_offset_rows(request.evaluate_to_value(*offset).to_double());
    if (takes_default)
        read.default_value = take_option(*options, "default", recognised);
    check_options_count(*options, recognised);
    if (read.bind_hash)
        read.binds = make_sql_binds(*read.bind_hash);
    return read;
}

Sql_statement evaluate_sql_statement(Request& request, Value& code) {
    Sql_statement statement;
    {
        Language_guard language(request, L_SQL);
        statement.source = &request.evaluate(code, true).text_or_throw();
    }
    statement.link = request.sql_link();
    if (!statement.link)
        throw Exception("zorvel.runtime", nullptr, "outside of 'connect' operator");
    statement.text = String::untaint(*statement.source, L_SQL, statement.link, nullptr).flatten();
    return statement;
}

void run_sql_statement(const Sql_statement& statement, HashStringValue* bind_hash, const Sql_bind_array& binds,
                       uint64_t offset, uint64_t limit, SQL_Driver_query_event_handlers& handlers) {
    statement.link->query(statement.text, binds.count, binds.values, offset, limit, handlers, *statement.source);
    if (bind_hash)
        store_sql_binds(*bind_hash, binds);
}
