// The call-site caches of FETCH_PATH2 and FETCH_PATH2_EMIT ($object.name,
// ^object.name[...]). For the first read, what the site found in a method
// frame read context: self, a local at an inline place or a static field of
// a script class self. For the second, what the site found last as a method
// of a script object's class, so that later reads of the same name through
// objects of that class take the method's junction without the lookups in
// the fields, the property table and the method table; the object's own
// fields are still asked every time, since a field of the name wins on
// reads.
#ifndef ZORVEL_ENGINE_PATH_CALL_CACHE_H
#define ZORVEL_ENGINE_PATH_CALL_CACHE_H

#include <cstdint>

#include "engine/compiled_code.h"
#include "engine/executor.h"
#include "engine/junction.h"
#include "engine/method_frame.h"
#include "engine/prepared_code.h"
#include "engine/request.h"
#include "engine/stateless_class.h"
#include "engine/vclass.h"
#include "engine/vobject.h"

// What the first read of one site found in a frame of method: self, a
// local (at local_hint), a static field (field), or nothing to remember
// (NONE). The table is static storage, which the collector scans.
struct Path_first_site {
    enum Kind : uint8_t { NONE, SELF, LOCAL, STATIC_FIELD };
    const Code_word* site;
    const Method* method;
    Kind kind;
    int local_hint;
    Field_cache field;
};

// The entry a site shares with the sites of the same hash.
Path_first_site& path_first_site_of(const Code_word* site);

// The element name of the read context, as Request::read_element gives
// it, when the read context is a frame of the method site remembers and the
// element is found where the site found it last, and is no junction (which
// the read would evaluate). Null otherwise, with nothing done: the caller
// reads the whole way (read_path_first). Never raises.
inline Value* remembered_path_first(Request& request, const Code_word* site, const String& name) {
    Path_first_site& entry = path_first_site_of(site);
    Value* context = request.read_context();
    if (entry.site != site || !context || !VMethodFrame::is(*context))
        return nullptr;
    VMethodFrame& frame = static_cast<VMethodFrame&>(*context);
    if (&frame.method() != entry.method)
        return nullptr;
    Value* element = nullptr;
    Accessor_pair* pair = nullptr;
    switch (entry.kind) {
    case Path_first_site::SELF:
        element = &frame.self();
        break;
    case Path_first_site::LOCAL:
        element = frame.peek_local(name, entry.local_hint);
        break;
    case Path_first_site::STATIC_FIELD:
        pair = entry.field.find(frame, name);
        element = pair ? pair->value : nullptr;
        break;
    default:
        return nullptr;
    }
    if (!element || element->to_junction() || !prepared_guards_hold())
        return nullptr;
    // What the frame's and the class's reads do with what they hand on.
    if (entry.kind == Path_first_site::LOCAL)
        frame.disown(element);
    else if (pair)
        pair->value_owned = false;
    return element;
}

// Request::read_element(read context, name), remembering at site where it
// found the element.
Value& read_path_first(Request& request, const Code_word* site, const String& name);

// What one site found for up to two classes (a site may meet the objects
// of a class and of its descendant in turn): name is a method of each
// class and no property of it, while no method table and no property table
// has changed since (the two epochs). The table is static storage, which
// the collector scans.
struct Path_method_site {
    static const int ways = 2;
    const Code_word* site;
    uint64_t method_epoch;
    unsigned properties_epoch;
    const VClass* object_classes[ways];
    Method* methods[ways];
    // The way the next class found takes.
    int next_way;
};

// The entry a site shares with the sites of the same hash.
Path_method_site& path_method_site_of(const Code_word* site);

// The element name of container, as Request::read_element gives it, when
// site remembers name as a method of container's class: container is a
// script object of that class without a field of the name, and the
// class-referenced rule cannot apply (the write context has referenced no
// class). Null otherwise, with nothing done: the caller reads the whole
// way (read_path_element). Never raises.
inline Value* remembered_path_method(Request& request, const Code_word* site, Value& container, const String& name) {
    const Path_method_site& entry = path_method_site_of(site);
    if (entry.site != site || !VObject::is(container))
        return nullptr;
    VObject& object = static_cast<VObject&>(container);
    const VClass* object_class = &object.object_class();
    int way = object_class == entry.object_classes[0] ? 0 : object_class == entry.object_classes[1] ? 1 : -1;
    if (way < 0 || entry.method_epoch != VStateless_class::method_tables_epoch() ||
        entry.properties_epoch != VClass::properties_epoch())
        return nullptr;
    const WContext* context = request.write_context();
    if (context && context->class_referenced())
        return nullptr;
    if (object.field(name) || !prepared_guards_hold())
        return nullptr;
    // The whole read clears the fresh-expression record as it evaluates
    // what it found.
    set_last_fresh_expression_value(nullptr);
    return entry.methods[way]->junction_for(object);
}

// Request::read_element(container, name), remembering at site what it
// found when that is a method of a script object's class.
Value& read_path_element(Request& request, const Code_word* site, Value& container, const String& name);

#endif
