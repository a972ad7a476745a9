// The exec and cgi methods of the file class.
#include "classes/web/file_exec.h"

#include "core/exception.h"

void file_exec(Request&, Call_params&) { throw Exception("file.execute", nullptr, "exec is not available yet"); }

void file_cgi(Request&, Call_params&) { throw Exception("file.execute", nullptr, "cgi is not available yet"); }
