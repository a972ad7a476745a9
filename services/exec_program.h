// The child-process runner behind exec and cgi of the file class and the
// sendmail path of mail: it starts a program with an environment, arguments
// and standard input, and collects its output, its error text and its exit
// status.
#ifndef ZORVEL_SERVICES_EXEC_PROGRAM_H
#define ZORVEL_SERVICES_EXEC_PROGRAM_H

#include <cstddef>

#include "core/array.h"
#include "core/charset.h"
#include "core/hash.h"
#include "core/string.h"

// What one run gave.
struct Exec_result {
    // The exit code 0 to 255; -2 when the child ended by a signal; -1 when
    // waiting for it failed.
    int status;
    // Everything the child wrote to its standard output: never null (a
    // program that wrote nothing gives length 0), followed by a NUL byte.
    char* out;
    size_t out_length;
    // Everything it wrote to its standard error, tainted; empty when nothing.
    String* err;
};

// The child environment: name to value.
typedef HashString<String::Chars> Exec_environment;

// The longest working directory the child is started in, in bytes.
const size_t exec_max_directory_length = 1023;
// The most arguments besides the program path.
const int exec_max_arguments = 100;

// Runs program (a file spec, escaped as a whole for the system calls) with
// environment (null: an empty one), each argument's text as one argument,
// and the input_length bytes of input on its standard input, in the
// directory of the program. Returns once the child has closed both output
// streams and has ended; there is no time limit.
//
// Unless forced, the program must exist ("file.missing" "stat failed: ...")
// and pass the owner check. More than exec_max_arguments arguments raise
// "too many arguments (%d > max %d)"; a directory longer than
// exec_max_directory_length raises "file.execute" (the child never runs
// somewhere else); pipe and fork failures raise "file.execute" "%s error: %s
// (%d)". A program that cannot be executed is no error: the child ends with
// the negated error number as its status (254 for a missing program).
//
// The child gets only its three standard streams of our descriptors. The
// input is written while both outputs are drained, so no child blocks the
// exchange however much it writes to either stream; a child that exits
// without reading its input does not raise SIGPIPE in the interpreter.
Exec_result zv_exec_program(bool forced, const String& program, const Exec_environment* environment,
                            const Array<const String*>& arguments, const char* input, size_t input_length);

#endif
