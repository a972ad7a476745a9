// Request_data_scope: points an entry of the request's per-request data at
// a running operator's record for a scope and puts the previous entry back
// when the scope ends, also when an exception leaves it, so that nested
// operators each see their own record.
#ifndef ZORVEL_ENGINE_REQUEST_DATA_SCOPE_H
#define ZORVEL_ENGINE_REQUEST_DATA_SCOPE_H

#include "engine/request.h"

class Request_data_scope {
public:
    Request_data_scope(Request& request, const char* name, void* record)
        : request_(request), name_(name), previous_(request.data(name)) {
        request_.set_data(name_, record);
    }
    ~Request_data_scope() { request_.set_data(name_, previous_); }
    Request_data_scope(const Request_data_scope&) = delete;
    Request_data_scope& operator=(const Request_data_scope&) = delete;

private:
    Request& request_;
    const char* name_;
    void* previous_;
};

#endif
