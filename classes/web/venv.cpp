// The environment object.
#include "classes/web/venv.h"

#include "core/vstring.h"
#include "engine/front_end.h"
#include "engine/version.h"

// Answers a few fixed names itself and looks up any other in the environment through the front
// end; the fixed names come first and hide variables of the same name.
Value* VEnv::read_element(const String& name) {
    if (name_is(name, "CLASS"))
        return this;
    if (name_is(name, "CLASS_NAME"))
        return new VString(*new String("env", L_CLEAN));
    if (name_is(name, "ZORVEL_VERSION"))
        return new VString(*new String(ZORVEL_VERSION_TEXT, L_CLEAN));
    const char* value = front_get_env(front_context_, name.flatten());
    if (!value)
        return nullptr;
    return new VString(*new String(value, L_TAINTED));
}
