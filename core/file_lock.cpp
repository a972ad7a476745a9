// Lock retries and the select sleep behind them; the release of a
// Locked_file.
#include "core/file_lock.h"

#include <cerrno>

#include <sys/file.h>
#include <sys/select.h>
#include <unistd.h>

int zv_select_sleep(long seconds, long microseconds) {
    // The carry keeps tv_usec below one million, as select rejects larger values: 0 seconds and
    // 2500000 microseconds become 2 seconds and 500000.
    if (microseconds >= 1000000) {
        seconds += microseconds / 1000000;
        microseconds %= 1000000;
    }
    timeval pause;
    pause.tv_sec = seconds;
    pause.tv_usec = microseconds;
    if (select(0, nullptr, nullptr, nullptr, &pause) < 0)
        return errno;
    return 0;
}

int zv_flock_retry(int descriptor, int tries, int operation) {
    int result = flock(descriptor, operation);
    // With tries 1, left starts at 0 and the first flock is the only one; with 20, up to 19 more
    // follow.
    for (int left = tries - 1; result != 0 && left > 0; left--) {
        // Keep the errno of the failed flock, not the sleep's.
        int saved = errno;
        zv_select_sleep(0, lock_retry_pause_us);
        errno = saved;
        result = flock(descriptor, operation);
    }
    return result;
}

int zv_flock_shared_waiting(int descriptor) {
    return zv_flock_retry(descriptor, lock_waiting_tries, LOCK_SH | LOCK_NB);
}

int zv_flock_exclusive_waiting(int descriptor) {
    return zv_flock_retry(descriptor, lock_waiting_tries, LOCK_EX | LOCK_NB);
}

int zv_flock_exclusive_once(int descriptor) { return zv_flock_retry(descriptor, 1, LOCK_EX | LOCK_NB); }

int zv_flock_release(int descriptor) { return zv_flock_retry(descriptor, 1, LOCK_UN); }

void Locked_file::release() {
    // A negative descriptor means already released, so the destructor can run after an explicit
    // release without closing a number the process may have reused.
    if (descriptor_ < 0)
        return;
    if (locked_)
        zv_flock_release(descriptor_);
    // Closing comes after the unlock, which still needs a valid descriptor.
    close(descriptor_);
    descriptor_ = -1;
    locked_ = false;
}
