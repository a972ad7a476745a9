// MMail: the class of $mail. For each request it takes the mail settings
// of $MAIN:MAIL; its name in the class table goes to the request's VMail.
#ifndef ZORVEL_CLASSES_WEB_MAIL_CLASS_H
#define ZORVEL_CLASSES_WEB_MAIL_CLASS_H

#include "engine/methoded.h"

class MMail : public Methoded {
public:
    MMail();

    bool register_by_name() const override { return false; }
    // A hash in $MAIN:MAIL is kept in the request's data under "mail";
    // nothing, a string or void leave no settings; anything else raises
    // "$mail:MAIL is not hash".
    void configure_request(Request& request) override;
};

// The process's mail class, made on the first call.
MMail& mail_class();

#endif
