// Random bytes: the kernel's generator first, then the random devices, topped
// up with rand() (seeded once from the time, the process and the user).
#include "core/random.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Fills a buffer from successive sources, each continuing at the byte where the one before it
// stopped, so the buffer is filled whole. The first call opens the device and seeds rand(); the
// descriptor then stays in random_device for later calls. UUIDs are filled the same way, then get
// their fixed bits.
const int device_not_tried = -2;
const int device_failures_allowed = 17;  // retries before a device is given up for one call
int random_device = device_not_tried;

void open_device_and_seed() {
    timeval now;
    gettimeofday(&now, nullptr);
    random_device = open("/dev/urandom", O_RDONLY);
    if (random_device < 0)
        random_device = open("/dev/random", O_RDONLY | O_NONBLOCK);
    // Differs from device_not_tried, so a failed open is not repeated and rand() is not seeded
    // again.
    if (random_device < 0)
        random_device = -1;
    srand(static_cast<unsigned>(now.tv_sec ^ now.tv_usec ^ (getpid() << 16) ^ getuid()));
}

// Stirs rand() by a time-dependent number of calls.
void stir_rand() {
    timeval now;
    gettimeofday(&now, nullptr);
    for (long n = (now.tv_sec ^ now.tv_usec) & 31; n > 0; n--)
        rand();
}

size_t read_from_kernel(unsigned char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        // Non-blocking: if the kernel's generator is not ready the call fails, and the loop ends
        // with what it has.
        ssize_t got = getrandom(buffer + done, size - done, GRND_NONBLOCK);
        if (got > 0) {
            done += static_cast<size_t>(got);
            continue;
        }
        // A signal interrupted the call before any byte came, so it is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    return done;
}

size_t read_from_device(unsigned char* buffer, size_t size) {
    size_t done = 0;
    int failures = 0;
    while (done < size) {
        ssize_t got = read(random_device, buffer + done, size - done);
        if (got > 0) {
            done += static_cast<size_t>(got);
            failures = 0;
            continue;
        }
        // An error and an end of file both count; the 18th failure in a row ends the loop, as any
        // success resets the count.
        if (++failures > device_failures_allowed)
            break;
    }
    return done;
}

}  // namespace

void zv_random_bytes(void* target, size_t size) {
    if (random_device == device_not_tried)
        open_device_and_seed();
    stir_rand();
    unsigned char* buffer = static_cast<unsigned char*>(target);
    size_t done = read_from_kernel(buffer, size);
    if (done < size && random_device >= 0)
        done += read_from_device(buffer + done, size - done);
    for (; done < size; done++)
        buffer[done] = static_cast<unsigned char>(rand());
}

Uuid zv_random_uuid() {
    Uuid uuid;
    zv_random_bytes(&uuid, sizeof uuid);
    // The top four bits become 4: 0xABCD turns into 0x4BCD.
    uuid.time_hi_and_version = static_cast<uint16_t>((uuid.time_hi_and_version & 0x0FFF) | 0x4000);
    // The top two bits become binary 10: 0xFFFF turns into 0xBFFF.
    uuid.clock_seq = static_cast<uint16_t>((uuid.clock_seq & 0x3FFF) | 0x8000);
    return uuid;
}
