// The code frame: element access forwarded to the enclosing context.
#include "engine/code_frame.h"

Value* VCodeFrame::read_element(const String& name) { return parent_->read_element(name); }

Element_store VCodeFrame::write_element(const String& name, Value* value, bool replace_only) {
    return parent_->write_element(name, value, replace_only);
}
