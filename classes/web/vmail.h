// VMail: the request's $mail, a class object based on the mail class.
#ifndef ZORVEL_CLASSES_WEB_VMAIL_H
#define ZORVEL_CLASSES_WEB_VMAIL_H

#include "engine/stateless_class.h"

class Request;

class VMail : public VStateless_class {
public:
    VMail();

    const char* type_name() const override { return "mail"; }
    // Runs first when the request starts; nothing needs doing then.
    void on_request_start(Request&) {}
};

#endif
