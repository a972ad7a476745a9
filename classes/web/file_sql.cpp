// The file class's SQL methods: sql-string (the bytes quoted as an SQL
// literal) and sql (a file value from a result of one row: the data, then
// optionally the name and the content type), with the result receiver.
#include "classes/data/method_options.h"
#include "classes/data/sql_statement.h"
#include "classes/web/file_natives.h"
#include "classes/web/vfile.h"
#include "core/exception.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/request.h"
#include "services/sql_link.h"

namespace {

const char* const too_many_cells = "result must not contain more then one row, three columns";

// Collects at most one row of at most three cells: data, name, content
// type. Name and content type given as options win over their cells.
class File_sql_event_handlers : public SQL_Driver_query_event_handlers {
public:
    File_sql_event_handlers(const String* name, const String* content_type)
        : name(name), content_type(content_type), name_from_option(name), content_type_from_option(content_type) {}

    bool add_column(SQL_Failure& failure, const char*, size_t) override {
        if (++columns > 3)
            return stop_query(failure, "zorvel.runtime", "result must contain not more then 3 columns");
        return false;
    }
    bool before_rows(SQL_Failure&) override { return false; }
    // A second row fails whatever the column count, so that its cells never
    // pass for the name or the content type of the first.
    bool add_row(SQL_Failure& failure) override {
        if (++rows > 1)
            return stop_query(failure, "zorvel.runtime", too_many_cells);
        return false;
    }
    bool add_row_cell(SQL_Failure& failure, const char* text, size_t length) override {
        // No exception may leave into the driver's frames.
        try {
            switch (cells++) {
            case 0:
                data = text ? text : "";
                this->length = length;
                return false;
            case 1:
                if (!name_from_option)
                    name = cell_string(text, length);
                return false;
            case 2:
                if (!content_type_from_option)
                    content_type = cell_string(text, length);
                return false;
            default:
                return stop_query(failure, "zorvel.runtime", too_many_cells);
            }
        } catch (...) {
            return stop_query(failure, nullptr, "exception occured in File_sql_event_handlers::add_row_cell");
        }
    }

    int columns = 0;
    int rows = 0;
    int cells = 0;
    const char* data = nullptr;
    size_t length = 0;
    const String* name;
    const String* content_type;

private:
    // The driver's cell memory, not copied, as tainted text.
    static const String* cell_string(const char* text, size_t length) {
        String& cell = *new String();
        if (length)
            cell.append_text(text, length, L_TAINTED);
        return &cell;
    }

    const bool name_from_option;
    const bool content_type_from_option;
};

const String* string_option(Value* value) { return value ? &value->string_or_throw() : nullptr; }

}  // namespace

void file_sql_string(Request& request, Call_params&) {
    VFile& file = self_file_with_data(request);
    SQL_Link* link = request.sql_link();
    if (!link)
        throw Exception("zorvel.runtime", nullptr, "outside of 'connect' operator");
    write_file_string(request, *new String(link->quote(file.data(), file.length()), L_CLEAN));
}

// The statement runs (and its code with it) before the options are checked.
void file_sql(Request& request, Call_params& params) {
    Value& code = params.check_junction(0, true, "statement must be code");
    HashStringValue* options =
        params.count() > 1 ? params.check_junction(1, false, "param must not be code").to_hash() : nullptr;
    Sql_statement statement = evaluate_sql_statement(request, code);
    const String* name = nullptr;
    const String* content_type = nullptr;
    uint64_t limit = SQL_Driver::unlimited_rows;
    uint64_t offset = 0;
    if (options) {
        int recognised = 0;
        name = string_option(take_option(*options, "name", recognised));
        content_type = string_option(take_option(*options, "content-type", recognised));
        if (Value* value = take_option(*options, "limit", recognised))
            limit = sql_limit_rows(request.evaluate_to_value(*value).to_double());
        if (Value* value = take_option(*options, "offset", recognised))
            offset = sql_offset_rows(request.evaluate_to_value(*value).to_double());
        check_options_count(*options, recognised);
    }
    File_sql_event_handlers handlers(name, content_type);
    run_sql_statement(statement, nullptr, Sql_bind_array(), offset, limit, handlers);
    if (!handlers.cells)
        throw Exception("zorvel.runtime", nullptr, "produced no result");
    Value* type = nullptr;
    if (handlers.content_type)
        type = new VString(*handlers.content_type);
    else if (handlers.name)
        type = new VString(request.content_type_for(*handlers.name));
    const char* name_text = handlers.name ? handlers.name->flatten() : nullptr;
    VFile& file = *self_file(request);
    file.set(true, handlers.data, handlers.length, name_text, type);
    file.set_mode(false);
}
