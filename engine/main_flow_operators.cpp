// Loop, branch and text operators of MAIN.
#include "core/exception.h"
#include "engine/call_params.h"
#include "engine/main_operators.h"
#include "engine/request.h"

void main_if(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^if is not built yet");
}

void main_untaint(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^untaint is not built yet");
}

void main_taint(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^taint is not built yet");
}

void main_apply_taint(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^apply-taint is not built yet");
}

void main_rem(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^rem is not built yet");
}

void main_while(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^while is not built yet");
}

void main_break(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^break is not built yet");
}

void main_continue(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^continue is not built yet");
}

void main_for(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^for is not built yet");
}

void main_switch(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^switch is not built yet");
}

void main_case(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^case is not built yet");
}

void main_sleep(Request&, Call_params&) {
    throw Exception("zorvel.runtime", nullptr, "^sleep is not built yet");
}

