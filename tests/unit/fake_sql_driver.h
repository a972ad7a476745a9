// A driver without a database for the SQL tests. Its query delivers a result
// set given as columns and rows to the receiver (honouring offset and
// limit), records what the query was called with, writes output values into
// bind variables, and raises a configured error; commit counts, rollback
// raises, quote doubles apostrophes or raises. Texts it hands over are copied into collected memory, as a real
// driver's are. fake_link makes a connected link over it.
#ifndef ZORVEL_TESTS_UNIT_FAKE_SQL_DRIVER_H
#define ZORVEL_TESTS_UNIT_FAKE_SQL_DRIVER_H

#include <map>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/string.h"
#include "services/sql_driver.h"
#include "services/sql_driver_manager.h"
#include "services/sql_link.h"

class Fake_sql_driver : public SQL_Driver {
public:
    struct Recorded_bind {
        std::string name;
        std::string value;
        bool is_null;
    };
    // What an output variable gets: a text, or NULL.
    struct Output {
        std::string value;
        bool is_null;
    };

    SQL_Driver_services* services = nullptr;
    int commits = 0;

    // The result set of the next queries; without one the receiver is not
    // called at all.
    bool has_result_set = false;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    // Outputs by variable name; a name that is no variable of the query is
    // left alone.
    std::map<std::string, Output> outputs;
    // When set, quote raises "sql.connect" "quote refused".
    bool refuse_quote = false;
    // When set, the query raises this failure after delivering the rows.
    const char* error_type = nullptr;
    const char* error_comment = nullptr;

    // What the last query was called with.
    int queries = 0;
    std::string statement;
    std::vector<Recorded_bind> binds;
    unsigned long offset = 0;
    unsigned long limit = 0;

    void set_result(std::vector<std::string> result_columns, std::vector<std::vector<std::string>> result_rows) {
        has_result_set = true;
        columns = std::move(result_columns);
        rows = std::move(result_rows);
    }

    int interface_version() override { return 10; }
    const char* initialize(const char*) override { return nullptr; }
    void connect(const char*, SQL_Driver_services&, void**) override {}
    void disconnect(void*) override {}
    void commit(void*) override { ++commits; }
    void rollback(void*) override { raise("sql.connect", "rollback refused: 100%s"); }
    bool ping(void*) override { return true; }
    // Doubles every apostrophe, as for the inside of an SQL literal.
    const char* quote(void*, const char* text, unsigned int length) override {
        if (refuse_quote)
            raise("sql.connect", "quote refused");
        std::string quoted;
        for (unsigned int i = 0; i < length; ++i) {
            quoted += text[i];
            if (text[i] == '\'')
                quoted += '\'';
        }
        return copy(quoted);
    }
    void query(void*, const char* query_statement, unsigned int bind_count, SQL_Bind_value* query_binds,
               unsigned long query_offset, unsigned long query_limit,
               SQL_Driver_query_event_handlers& handlers) override {
        ++queries;
        statement = query_statement;
        offset = query_offset;
        limit = query_limit;
        binds.clear();
        for (unsigned int i = 0; i < bind_count; ++i)
            binds.push_back({query_binds[i].name, query_binds[i].value, query_binds[i].is_null});
        if (has_result_set)
            deliver(handlers);
        for (unsigned int i = 0; i < bind_count; ++i) {
            auto output = outputs.find(query_binds[i].name);
            if (output == outputs.end())
                continue;
            query_binds[i].value = copy(output->second.value);
            query_binds[i].is_null = output->second.is_null;
            query_binds[i].were_updated = true;
        }
        if (error_type || error_comment)
            raise(error_type, error_comment);
    }

private:
    static const char* copy(const std::string& text) { return safe_strdup(text.c_str(), text.size()); }

    void raise(const char* type, const char* comment) {
        SQL_Failure failure;
        failure.defined = true;
        failure.type = type;
        failure.comment = comment;
        services->raise_error(failure);
    }

    // Stops with the receiver's failure when an operation returns true.
    void deliver(SQL_Driver_query_event_handlers& handlers) {
        SQL_Failure failure;
        for (const std::string& column : columns)
            if (handlers.add_column(failure, copy(column), column.size()))
                services->raise_error(failure);
        if (handlers.before_rows(failure))
            services->raise_error(failure);
        unsigned long delivered = 0;
        for (size_t row = offset; row < rows.size() && delivered < limit; ++row, ++delivered) {
            if (handlers.add_row(failure))
                services->raise_error(failure);
            for (const std::string& cell : rows[row])
                if (handlers.add_row_cell(failure, copy(cell), cell.size()))
                    services->raise_error(failure);
        }
    }
};

// A connected link over driver for the connection string url.
inline SQL_Link& fake_link(Fake_sql_driver& driver, const char* url) {
    const String& link_url = *new String(url, L_CLEAN);
    SQL_Link& link = *new SQL_Link();
    link.url = &link_url;
    link.driver = &driver;
    link.services = new SQL_Driver_services_impl(link_url, "UTF-8", "/www");
    driver.services = link.services;
    static int handle = 0;
    link.handle = &handle;
    return link;
}

#endif
