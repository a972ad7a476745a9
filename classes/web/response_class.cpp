// The response class and its method clear.
#include "classes/web/response_class.h"

#include "classes/web/vresponse.h"
#include "core/exception.h"
#include "engine/builtin_classes.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

// ^response:clear[]: empties the fields of the response it is called on;
// the client charset stays.
void response_clear(Request& request, Call_params&) {
    VResponse* response = dynamic_cast<VResponse*>(&request.current_self());
    if (!response)
        throw Exception("zorvel.runtime", nullptr, "is not allowed to be called %s", "statically");
    response->fields().clear();
}

Methoded* make_response_class() { return &response_class(); }

Builtin_class_provider provider(BUILTIN_RESPONSE, make_response_class);

}  // namespace

MResponse::MResponse() : Methoded("response") {
    register_native("clear", Method::CT_DYNAMIC, response_clear, 0, 0);
}

MResponse& response_class() {
    static MResponse* made = new MResponse();
    return *made;
}
