// Stand-ins for threading and socket start-up in a process with one thread:
// the caches are written as if threads could share them, and the lock does
// nothing.
#ifndef ZORVEL_CORE_SINGLE_THREAD_H
#define ZORVEL_CORE_SINGLE_THREAD_H

#include <cerrno>
#include <cstring>

class Mutex {
public:
    void acquire() {}
    void release() {}
};

// The process-wide lock of the SQL connection cache and the stylesheet cache.
extern Mutex global_mutex;

inline int current_thread_id() { return 1; }

inline void zv_net_startup() {}
inline void zv_net_cleanup() {}
inline int zv_net_errno() { return errno; }
inline const char* zv_net_strerror(int code) { return strerror(code); }

#endif
