// The request's mail object.
#include "classes/web/vmail.h"

#include "classes/web/mail_class.h"

VMail::VMail() : VStateless_class(nullptr, &mail_class()) {}
