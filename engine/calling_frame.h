// The frame of the script method that called a native operator. A native
// method called with a frame of its own runs one level below its caller;
// one that runs without a frame runs in the caller's frame itself.
#ifndef ZORVEL_ENGINE_CALLING_FRAME_H
#define ZORVEL_ENGINE_CALLING_FRAME_H

class Request;
class VMethodFrame;

VMethodFrame& calling_frame(Request& request);

#endif
