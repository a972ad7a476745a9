// The shared steps of the sql methods: options, row counts, the statement
// in the sql language, and the run through the current connection.
#include "classes/data/sql_statement.h"

#include <cmath>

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

HashStringValue* sql_options(Call_params& params, int index) {
    if (params.count() <= index)
        return nullptr;
    Value& options = params[index];
    if (is_code_value(options))
        params.fail(index, "options must be hash, not code");
    if (!options.defined() || options.holds_string())
        return nullptr;
    HashStringValue* hash = options.to_hash();
    if (!hash)
        throw Exception("zorvel.runtime", nullptr, "options must be hash");
    return hash;
}

Value* take_sql_option(HashStringValue& options, const char* key, int& recognised) {
    Value* value = options.get(String::Chars(key, 0));
    if (value)
        ++recognised;
    return value;
}

void check_sql_options_known(const HashStringValue& options, int recognised) {
    if (options.count() != recognised)
        throw Exception("zorvel.runtime", nullptr, "called with invalid option");
}

uint64_t sql_limit_rows(double number) { return saturated_row_count(number, SQL_Driver::unlimited_rows); }

uint64_t sql_offset_rows(double number) { return saturated_row_count(number, 0); }

Sql_statement evaluate_sql_statement(Request& request, Value& code) {
    Sql_statement statement;
    {
        Language_guard language(request, L_SQL);
        Outcome outcome = request.evaluate(code, true);
        statement.source = outcome.text ? outcome.text : &outcome.value->string_or_throw();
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
