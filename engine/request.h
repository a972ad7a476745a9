// Request: the interpreter object of one run. Only the parts that the front
// end reaches are here yet: whether the console object has been written to,
// whether SIGPIPE is to be logged, and the interrupted flag.
#ifndef ZORVEL_ENGINE_REQUEST_H
#define ZORVEL_ENGINE_REQUEST_H

#include "core/memory.h"

class Request : public ZV_Allocated {
public:
    bool console_was_written() const { return console_written_; }
    // Whether $MAIN:SIGPIPE asks for SIGPIPE to be logged.
    bool logs_sigpipe() const { return false; }
    void set_interrupted() { interrupted_ = true; }
    bool interrupted() const { return interrupted_; }

private:
    bool console_written_ = false;
    volatile bool interrupted_ = false;
};

#endif
