// The table text file: lines ended by LF, fields separated by one separator
// byte, optionally enclosed by one encloser byte (a doubled encloser inside
// stands for one), lines starting with "#" and empty lines skipped where a
// row begins (only empty lines when "#" is the separator or the encloser),
// and a header line of column names unless the table is nameless.
#ifndef ZORVEL_CLASSES_DATA_TABLE_TEXT_FILE_H
#define ZORVEL_CLASSES_DATA_TABLE_TEXT_FILE_H

#include <string>

class String;
class Table;

struct Table_text_format {
    char separator = '\t';
    // 0: no encloser.
    char encloser = 0;
};

// Reads a table from text, which is cut in place: it must be writable,
// NUL-terminated, hold LF line breaks only, and stay unchanged afterwards,
// since the cells point into it. Cells and column names are tainted. Rows
// keep the number of fields their lines had. Never fails.
Table& read_table_text(char* text, const Table_text_format& format, bool nameless);

// What a written file starts with.
enum Table_text_header { TABLE_TEXT_NO_HEADER, TABLE_TEXT_HEADER };

// Appends the text of table to out: the header when asked (the column names;
// for a nameless table the column numbers of the first row, or "empty
// nameless table"), then one line per row, every line ended by LF. With an
// encloser every name and cell is enclosed. Without one a cell or name
// holding the separator or LF would load back as other cells and rows: it
// raises "zorvel.runtime" naming the row and the column (counted from 0),
// with the cell as source; out then holds part of the text.
void write_table_text(std::string& out, const Table& table, const Table_text_format& format,
                      Table_text_header header);

#endif
