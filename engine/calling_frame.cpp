// The frame of the method that called a native operator.
#include "engine/calling_frame.h"

#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/request.h"

VMethodFrame& calling_frame(Request& request) {
    VMethodFrame& frame = *request.method_frame();
    if (frame.method().native && frame.caller())
        return *frame.caller();
    return frame;
}
