// SQL_Link: an open SQL connection. Only the quoting that the sql output
// language needs is declared yet; the driver manager opens links.
#ifndef ZORVEL_SERVICES_SQL_LINK_H
#define ZORVEL_SERVICES_SQL_LINK_H

#include <cstddef>

#include "core/memory.h"

class SQL_Link : public ZV_Allocated {
public:
    // The text quoted by the connection's driver, NUL-terminated.
    const char* quote(const char* text, size_t length);
};

#endif
