// MAIN's operators that run other code, catch exceptions or connect.
#include "core/exception.h"
#include "engine/call_params.h"
#include "engine/main_operators.h"
#include "engine/request.h"

void main_process(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^process is not built yet");
}

void main_use(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^use is not built yet");
}

void main_eval(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^eval is not built yet");
}

void main_connect(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^connect is not built yet");
}

void main_try(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^try is not built yet");
}

void main_throw(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^throw is not built yet");
}

