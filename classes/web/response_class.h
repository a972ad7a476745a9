// MResponse: the class of $response. It holds the one method, clear, and
// leaves its name in the class table to the request's response object.
#ifndef ZORVEL_CLASSES_WEB_RESPONSE_CLASS_H
#define ZORVEL_CLASSES_WEB_RESPONSE_CLASS_H

#include "engine/methoded.h"

class MResponse : public Methoded {
public:
    MResponse();

    bool register_by_name() const override { return false; }
};

// The process's response class, made on the first call.
MResponse& response_class();

#endif
