// The interpreter's version text, shown by usage, the fatal page for an empty
// script path and the ZORVEL_VERSION variable of env.
#ifndef ZORVEL_ENGINE_VERSION_H
#define ZORVEL_ENGINE_VERSION_H

#define ZORVEL_VERSION_TEXT "3.4.1 (compiled on x86_64-unknown-linux-gnu)"

#endif
