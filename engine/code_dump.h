// A readable dump of compiled code, for tests and for developers: one
// operation a line with its opcode name and operands, positions as line:col
// counted from 1, texts quoted, nested code indented inside braces.
#ifndef ZORVEL_ENGINE_CODE_DUMP_H
#define ZORVEL_ENGINE_CODE_DUMP_H

#include <string>

class Compiled_code;

// The dump of code, indented by indent levels of two spaces. Example:
//   LIT_AT 1:1 "a"
//   INVOKE_EMIT {
//     LIT_AT 2:3 "x"
//   }
// A position shows its file number only when it is not 0 ("3/1:1"). A
// literal text is quoted with C escapes; other literals show their type and
// value ("double(2.5)", "bool(true)"); a null code word is "null". A LIT whose
// operation is followed by AND_THEN or OR_ELSE holds code, any other LIT a
// value. An opcode above 74 is shown as "?N", an array that ends inside an
// operation with "<missing>".
std::string dump_code(const Compiled_code& code, int indent = 0);

// The text quoted as the dump shows literals: in double quotes, with \n, \r,
// \t, \", \\ and \xHH for other control bytes.
std::string quote_text(const char* text);

#endif
