// The one process-wide Mutex instance.
#include "core/single_thread.h"

Mutex global_mutex;
