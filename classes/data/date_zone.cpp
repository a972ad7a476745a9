// Breaking a time into fields in a named time zone by swapping the TZ
// environment variable around localtime. putenv keeps the pointer it is
// given, so the texts it is handed live in process-wide buffers that stay
// referenced by the environment until the next swap overwrites them; the
// process is single-threaded, so nothing reads the environment meanwhile.
#include "classes/data/date_fields.h"

#include <cstdlib>
#include <cstring>

#include "core/text_format.h"

namespace {

const size_t zone_setting_size = 1024;
char zone_setting[zone_setting_size];
char restored_setting[zone_setting_size];

// The process's TZ as it was before a swap: unset, or set (possibly empty).
struct Remembered_zone {
    bool set;
    char text[zone_setting_size];
};

Remembered_zone remember_zone() {
    Remembered_zone remembered;
    const char* current = getenv("TZ");
    remembered.set = current != nullptr;
    remembered.text[0] = '\0';
    if (current) {
        strncpy(remembered.text, current, zone_setting_size - 1);
        remembered.text[zone_setting_size - 1] = '\0';
    }
    return remembered;
}

void put_zone(char* buffer, const char* zone) {
    zv_snprintf(buffer, zone_setting_size, "TZ=%s", zone);
    putenv(buffer);
}

// Puts the remembered TZ back when the scope ends, however it ends.
class Zone_swap {
public:
    explicit Zone_swap(const char* zone) : remembered_(remember_zone()) {
        if (*zone)
            put_zone(zone_setting, zone);
        else
            unsetenv("TZ");
        tzset();
    }
    ~Zone_swap() {
        if (remembered_.set)
            put_zone(restored_setting, remembered_.text);
        else
            unsetenv("TZ");
        tzset();
    }
    Zone_swap(const Zone_swap&) = delete;
    Zone_swap& operator=(const Zone_swap&) = delete;

private:
    Remembered_zone remembered_;
};

}  // namespace

bool local_tm_in_zone(time_t time, const char* zone, struct tm& result) {
    if (!zone)
        return localtime_r(&time, &result) != nullptr;
    Zone_swap swap(zone);
    return localtime_r(&time, &result) != nullptr;
}
