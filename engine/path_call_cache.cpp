// The call-site caches of FETCH_PATH2: their tables and the whole-way
// reads that fill them.
#include "engine/path_call_cache.h"

#include "engine/call_site_table.h"
#include "engine/method.h"

namespace {

Call_site_table<Path_first_site> path_first_sites;
Call_site_table<Path_method_site> path_method_sites;

// Whether a read of name through object reaches the method of object's
// class now: no field and no property of the name, and not one of the
// names the class answers itself.
Method* method_reached(VObject& object, const String& name) {
    if (object.field(name) || name_is(name, "CLASS") || name_is(name, "CLASS_NAME"))
        return nullptr;
    VClass& object_class = object.object_class();
    if (object_class.property_table()->get(name.chars()))
        return nullptr;
    return object_class.get_method(name);
}

}  // namespace

Path_first_site& path_first_site_of(const Code_word* site) {
    return path_first_sites.of(site);
}

Value& read_path_first(Request& request, const Code_word* site, const String& name) {
    Value& element = request.read_element(*request.read_context(), name);
    Value* context = request.read_context();
    if (!ZORVEL_PREPARED || !context || !VMethodFrame::is(*context))
        return element;
    VMethodFrame& frame = static_cast<VMethodFrame&>(*context);
    Path_first_site& entry = path_first_site_of(site);
    // Once looked at for a method, a site stays as it was found.
    if (entry.site == site && entry.method == &frame.method())
        return element;
    entry = {site, &frame.method(), Path_first_site::NONE, -1, {}};
    if (name_is(name, "caller"))
        return element;
    if (name_is(name, "self"))
        entry.kind = Path_first_site::SELF;
    else if (frame.peek_local(name, entry.local_hint))
        entry.kind = Path_first_site::LOCAL;
    else if (frame.self().class_of() == &frame.self() && entry.field.find(frame, name))
        entry.kind = Path_first_site::STATIC_FIELD;
    return element;
}

Path_method_site& path_method_site_of(const Code_word* site) {
    return path_method_sites.of(site);
}

Value& read_path_element(Request& request, const Code_word* site, Value& container, const String& name) {
    Value& element = request.read_element(container, name);
    if (!ZORVEL_PREPARED || !VObject::is(container))
        return element;
    // Remembered only when the read took the method: a method junction of
    // the object, under the rules the cached path checks each time.
    Junction* junction = element.to_junction();
    if (!junction || junction->is_getter() || junction->self() != &container || !junction->method())
        return element;
    const WContext* context = request.write_context();
    if (context && context->class_referenced())
        return element;
    VObject& object = static_cast<VObject&>(container);
    Method* method = method_reached(object, name);
    if (!method || method != junction->method())
        return element;
    Path_method_site& entry = path_method_site_of(site);
    uint64_t method_epoch = VStateless_class::method_tables_epoch();
    unsigned properties_epoch = VClass::properties_epoch();
    // A site whose tables are the same keeps the other class it knows.
    if (entry.site != site || entry.method_epoch != method_epoch || entry.properties_epoch != properties_epoch)
        entry = {site, method_epoch, properties_epoch, {nullptr, nullptr}, {nullptr, nullptr}, 0};
    entry.object_classes[entry.next_way] = &object.object_class();
    entry.methods[entry.next_way] = method;
    entry.next_way = (entry.next_way + 1) % Path_method_site::ways;
    return element;
}
