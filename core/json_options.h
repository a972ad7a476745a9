// Json_options: how values are written as JSON text. The JSON writer of the
// json class fills them from a script's options for one call and passes them
// to every value's to_json.
#ifndef ZORVEL_CORE_JSON_OPTIONS_H
#define ZORVEL_CORE_JSON_OPTIONS_H

class Request;
class Value;
template <typename V>
class LinkedHash;

class Json_options {
public:
    // How a date is written.
    enum Date_format { DATE_SQL_STRING = 0, DATE_GMT_STRING = 1, DATE_UNIX_TIMESTAMP = 2 };
    // How a table is written.
    enum Table_format { TABLE_ARRAY = 0, TABLE_OBJECT = 1, TABLE_COMPACT = 2 };
    // How a file value shows its contents.
    enum File_format { FILE_NONE = 0, FILE_BASE64 = 1, FILE_TEXT = 2 };

    // The request of the call; null outside one.
    Request* request = nullptr;
    // Class name -> serialiser method value; null when none is registered.
    LinkedHash<Value*>* serialisers = nullptr;
    // The options hash exactly as the script gave it; null when none.
    Value* options_value = nullptr;
    // Values without a JSON form are written as null instead of failing.
    bool skip_unknown = false;
    // The indent of the current nesting level, or null for none.
    const char* indent = nullptr;
    Date_format date_format = DATE_SQL_STRING;
    Table_format table_format = TABLE_OBJECT;
    File_format file_format = FILE_NONE;
};

#endif
