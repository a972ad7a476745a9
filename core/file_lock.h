// Whole-file advisory locks (flock) and the sleep they wait with. Readers
// take a shared lock, writers an exclusive one; a lock that may wait is
// asked for without blocking and retried every half second, 20 times in all,
// so a process never hangs on a file another request holds. Locked_file
// ties a descriptor and its lock together so that both are released on
// every path out of a file operation, exceptions included.
#ifndef ZORVEL_CORE_FILE_LOCK_H
#define ZORVEL_CORE_FILE_LOCK_H

// Attempts a waiting lock makes, with a pause of lock_retry_pause_us between
// two of them (19 pauses, about 9.5 s at most).
inline constexpr int lock_waiting_tries = 20;
inline constexpr long lock_retry_pause_us = 500000;

// Sleeps with select on no descriptors; microseconds of 1000000 or more are
// carried into seconds first. Returns 0, or the errno of a failed select (a
// signal cuts the sleep short with EINTR).
int zv_select_sleep(long seconds, long microseconds);

// Calls flock(descriptor, operation); while it fails and tries remain,
// sleeps lock_retry_pause_us and calls again: at most tries calls and
// tries - 1 sleeps. Every failure is retried, whatever its errno. Returns
// the last flock result (0 or -1, errno set by that call).
int zv_flock_retry(int descriptor, int tries, int operation);

// Non-blocking shared lock, lock_waiting_tries attempts. 0 or -1.
int zv_flock_shared_waiting(int descriptor);
// Non-blocking exclusive lock, lock_waiting_tries attempts. 0 or -1.
int zv_flock_exclusive_waiting(int descriptor);
// Non-blocking exclusive lock, one attempt. 0 or -1.
int zv_flock_exclusive_once(int descriptor);
// Unlocks, one attempt. 0 or -1.
int zv_flock_release(int descriptor);

// An open descriptor that is closed, and unlocked first when it was locked,
// when the object goes out of scope. Not copyable.
class Locked_file {
public:
    explicit Locked_file(int descriptor) : descriptor_(descriptor), locked_(false) {}
    ~Locked_file() { release(); }
    Locked_file(const Locked_file&) = delete;
    Locked_file& operator=(const Locked_file&) = delete;

    int descriptor() const { return descriptor_; }
    // Records that the lock was obtained, so that release unlocks.
    void mark_locked() { locked_ = true; }
    // Unlocks when locked, then closes; later calls do nothing.
    void release();

private:
    int descriptor_;
    bool locked_;
};

#endif
