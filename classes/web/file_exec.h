// The exec and cgi methods of the file class: running a program as a child
// process and giving its output as a file value (cgi: split into headers
// and body).
#ifndef ZORVEL_CLASSES_WEB_FILE_EXEC_H
#define ZORVEL_CLASSES_WEB_FILE_EXEC_H

class Call_params;
class Request;

void file_exec(Request& request, Call_params& params);
void file_cgi(Request& request, Call_params& params);

#endif
