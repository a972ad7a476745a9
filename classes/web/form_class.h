// MForm: the class of $form. Once per request, when the process
// configuration is known, it reads the POST body into the request
// description within $MAIN:LIMITS.post_max_size. Its name in the class
// table goes to the request's VForm.
#ifndef ZORVEL_CLASSES_WEB_FORM_CLASS_H
#define ZORVEL_CLASSES_WEB_FORM_CLASS_H

#include "engine/methoded.h"

class MForm : public Methoded {
public:
    MForm();

    bool register_by_name() const override { return false; }
    // For a POST: reads CONTENT_LENGTH bytes of standard input.
    void configure_process(Request& request) override;
};

// The process's form class, made on the first call.
MForm& form_class();

// Whether the request method is "post" in any letter case.
bool method_can_have_body(const char* method);

#endif
