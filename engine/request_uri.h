// The check that refuses a direct call of the interpreter's own URL with a
// path after it (which would let a client name any file as the script).
#ifndef ZORVEL_ENGINE_REQUEST_URI_H
#define ZORVEL_ENGINE_REQUEST_URI_H

// True when request_uri, with its path percent-decoded and runs of "/" folded,
// begins with script_name and is longer than it.
bool request_uri_calls_script_with_path(const char* request_uri, const char* script_name);

#endif
