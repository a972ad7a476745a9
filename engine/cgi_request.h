// Cgi_request: the description of one request that main fills from the CGI
// environment (or the command line) and that the Request, the log line and the
// web classes read. Text fields point into the environment or into process
// memory and are never freed.
#ifndef ZORVEL_ENGINE_CGI_REQUEST_H
#define ZORVEL_ENGINE_CGI_REQUEST_H

#include <cstddef>
#include <cstdint>

struct Cgi_request {
    const char* document_root;
    const char* path_translated;
    const char* method;
    const char* query_string;
    const char* uri;
    const char* content_type;
    uint64_t content_length;
    const char* cookie;
    char** argv;
    int32_t script_index;
    char post_flag;
    char* post_data;
    size_t post_size;
};

// Fills request from the environment for a run of the script at script_path
// (absolute); argv is the process's argument vector. In CGI mode an illegal or
// inconsistent call ends the process through front_die; a missing PATH_INFO
// without DOCUMENT_ROOT raises an Exception.
void fill_cgi_request(Cgi_request& request, const char* script_path, char** argv);

#endif
