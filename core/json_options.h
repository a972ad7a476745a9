// Json_options: how values are written as JSON text. The JSON writer of the
// json class fills them from a script's options; the values' to_json reads
// them.
#ifndef ZORVEL_CORE_JSON_OPTIONS_H
#define ZORVEL_CORE_JSON_OPTIONS_H

class Json_options {
public:
    // How a file value shows its contents.
    enum File_format { FILE_NONE = 0, FILE_BASE64 = 1, FILE_TEXT = 2 };
    // How a table shows its rows: arrays under a header row, objects named
    // by the columns, or bare rows without column names.
    enum Table_format { TABLE_ARRAY = 0, TABLE_OBJECT = 1, TABLE_COMPACT = 2 };

    // Values without a JSON form are written as null instead of failing.
    bool skip_unknown = false;
    // The indent of the current nesting level, or null for none.
    const char* indent = nullptr;
    File_format file_format = FILE_NONE;
    Table_format table_format = TABLE_OBJECT;
};

#endif
