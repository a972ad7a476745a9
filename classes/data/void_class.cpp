// The void class: the string methods through its base, and sql for
// statements that return nothing (updates, inserts ...), with bind
// variables as the only option.
#include "classes/data/void_class.h"

#include "classes/data/sql_binds.h"
#include "classes/data/method_options.h"
#include "classes/data/sql_statement.h"
#include "classes/data/string_class.h"
#include "core/value_classes.h"
#include "engine/builtin_classes.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

// Runs a statement that must give no rows, and sets up the class that offers this to scripts.
// void_sql settles the parameters first: the statement must be code and bind is the one option
// accepted, so a bad call fails before the statement is evaluated. The query then reports to
// handlers that refuse a result set at before_rows.
void void_sql(Request& request, Call_params& params) {
    Value& code = params.check_junction(0, true, "statement must be code");
    HashStringValue* bind_hash = nullptr;
    Sql_bind_array binds;
    if (HashStringValue* options = options_hash_param(params, 1)) {
        int recognised = 0;
        if (Value* bind = take_option(*options, "bind", recognised))
            bind_hash = bind->to_hash();
        check_options_count(*options, recognised);
        if (bind_hash)
            binds = make_sql_binds(*bind_hash);
    }
    Sql_statement statement = evaluate_sql_statement(request, code);
    Void_sql_event_handlers handlers;
    run_sql_statement(statement, bind_hash, binds, 0, SQL_Driver::unlimited_rows, handlers);
}

Methoded* make_void_class() { return &void_class_object(); }

// Hands over the function, not the object, so the class is not built during static initialisation.
Builtin_class_provider provider(BUILTIN_VOID, make_void_class);

}  // namespace

// False lets the query go on, so the refusal is left to before_rows.
bool Void_sql_event_handlers::add_column(SQL_Failure&, const char*, size_t) { return false; }

bool Void_sql_event_handlers::before_rows(SQL_Failure& failure) {
    return stop_query(failure, "zorvel.runtime", "must return nothing");
}

bool Void_sql_event_handlers::add_row(SQL_Failure&) { return false; }

bool Void_sql_event_handlers::add_row_cell(SQL_Failure&, const char*, size_t) { return false; }

MVoid::MVoid() : Methoded("void", &string_class_object()) {
    // One to two parameters: the statement, then the optional options.
    register_native("sql", Method::CT_STATIC, void_sql, 1, 2);
}

MVoid& void_class_object() {
    static MVoid* made = nullptr;
    if (!made) {
        made = new MVoid();
        void_class = made;
    }
    return *made;
}
