// The mail class and its request set-up.
#include "classes/web/mail_class.h"

#include "core/exception.h"
#include "engine/builtin_classes.h"
#include "engine/request.h"
#include "engine/stateless_class.h"

namespace {

// Passes the hash found in $MAIN:MAIL on to the rest of the request, by storing it in the
// request's data under this class's name.
Methoded* make_mail_class() { return &mail_class(); }

Builtin_class_provider provider(BUILTIN_MAIL, make_mail_class);

}  // namespace

MMail::MMail() : Methoded("mail") {}

void MMail::configure_request(Request& request) {
    Value* settings = request.main_class()->read_element(*new String("MAIL", L_CLEAN));
    // Tested before the hash check, so that these count as no settings instead of raising.
    if (!settings || settings->holds_string() || settings->holds_void())
        return;
    if (!settings->to_hash())
        throw Exception("zorvel.runtime", nullptr, "$mail:MAIL is not hash");
    request.set_data(name_cstr(), settings);
}

MMail& mail_class() {
    static MMail* made = new MMail();
    return *made;
}
