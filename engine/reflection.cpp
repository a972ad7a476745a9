// The reflection class: listings of classes, methods and fields, what is
// known of one method, the class and base of a value, construction by
// names held in variables, and copying elements from one value to another.
// Every method is a static native method; results are new hashes and
// strings, the shared bools and void, or class objects.
#include "engine/reflection.h"

#include "core/array.h"
#include "core/exception.h"
#include "core/vbool.h"
#include "core/vhash.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/builtin_classes.h"
#include "engine/call_params.h"
#include "engine/junction.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/request.h"
#include "engine/stateless_class.h"

namespace {

// The clean texts the listings use as keys and values, made once.
struct Reflection_texts {
    const String& methoded = *new String("methoded", L_CLEAN);
    const String& native = *new String("native", L_CLEAN);
    const String& zorvel = *new String("zorvel", L_CLEAN);
    const String& call_type = *new String("call_type", L_CLEAN);
    const String& inherited = *new String("inherited", L_CLEAN);
    const String& overridden = *new String("overridden", L_CLEAN);
    const String& static_call = *new String("static", L_CLEAN);
    const String& dynamic_call = *new String("dynamic", L_CLEAN);
    const String& min_params = *new String("min_params", L_CLEAN);
    const String& max_params = *new String("max_params", L_CLEAN);
    const String& file = *new String("file", L_CLEAN);
};

const Reflection_texts& texts() {
    static const Reflection_texts* made = new Reflection_texts();
    return *made;
}

// Most constructor parameters create passes on after the two names.
const int create_max_constructor_params = 100;

// Writes text into the current write context as the literal text of a
// script would be: clean, collapsing whitespace when the output does.
void write_text(Request& request, const String& text) {
    request.write_context()->append_string(text, Language(L_CLEAN | (request.language() & optimize_bit)));
}

// The text of a name parameter: any junction fails with message and the
// parameter's number, a value without text with its type name.
const String& name_parameter(Call_params& params, int index, const char* message) {
    Value& value = params[index];
    if (value.to_junction())
        params.fail(index, message);
    return value.string_or_throw();
}

// The class named by the first parameter, found through the request (which
// may call @autouse); "class is undefined" when there is none.
VStateless_class& class_parameter(Request& request, Call_params& params, const String** name) {
    const String& class_name = name_parameter(params, 0, "class_name must be string");
    VStateless_class* found = request.find_class(class_name);
    if (!found)
        throw Exception("zorvel.runtime", &class_name, "class is undefined");
    if (name)
        *name = &class_name;
    return *found;
}

// The name of a value's class (its own name or its nearest named base's);
// a value without a class gives its type name.
const String& class_name_of(const Value& value) {
    VStateless_class* value_class = value.class_of();
    if (!value_class)
        return *new String(value.type_name(), L_CLEAN);
    return value_class->name();
}

void put(VHash& hash, const String& key, Value& value) { hash.modifiable_hash().put(key.chars(), &value); }

void put_index(VHash& hash, int index, Value& value) {
    hash.modifiable_hash().put(String::Chars::from_int(index), &value);
}

void reflection_classes(Request& request, Call_params&) {
    VHash& result = *new VHash();
    HashStringValue& elements = result.modifiable_hash();
    request.class_table().for_each([&](CORD name, VStateless_class* value) {
        Value* kind = value->class_of() ? static_cast<Value*>(new VString(texts().methoded)) : &shared_vvoid();
        elements.put(String::Chars(name), kind);
    });
    request.write_result(result);
}

void reflection_class(Request& request, Call_params& params) {
    Value& value = params[0];
    VStateless_class* value_class = value.class_of();
    request.write_result(value_class ? *value_class : value);
}

void reflection_class_name(Request& request, Call_params& params) {
    write_text(request, class_name_of(params[0]));
}

// The base class of a value's class, null when either is missing.
VStateless_class* base_of(const Value& value) {
    VStateless_class* value_class = value.class_of();
    return value_class ? value_class->base_class() : nullptr;
}

void reflection_base(Request& request, Call_params& params) {
    VStateless_class* base = base_of(params[0]);
    request.write_result(base ? *base->class_of() : static_cast<Value&>(shared_vvoid()));
}

void reflection_base_name(Request& request, Call_params& params) {
    if (VStateless_class* base = base_of(params[0]))
        write_text(request, class_name_of(*base));
}

void reflection_methods(Request& request, Call_params& params) {
    VStateless_class& found = class_parameter(request, params, nullptr);
    VHash& result = *new VHash();
    if (VStateless_class* value_class = found.class_of()) {
        HashStringValue& elements = result.modifiable_hash();
        // Within a bucket the table links new methods at the head; the
        // listing shows them from the first linked.
        value_class->methods().for_each_chain_reversed([&](CORD name, Method* method) {
            const String& kind = method->native ? texts().native : texts().zorvel;
            elements.put(String::Chars(name), new VString(kind));
        });
    }
    request.write_result(result);
}

void reflection_fields(Request& request, Call_params& params) {
    VHash& result = *new VHash();
    if (HashStringValue* fields = params[0].fields_hash()) {
        HashStringValue& elements = result.modifiable_hash();
        fields->for_each([&](CORD name, Value* value) { elements.put(String::Chars(name), value); });
    }
    request.write_result(result);
}

// Where a method the class shares with its base comes from: the climb
// starts at the base and goes up while the next base holds the very same
// method record; the class it stops at is named under "inherited" when the
// class's method is the base's own record, else under "overridden".
void put_origin(VHash& info, const VStateless_class& value_class, const String& method_name, const Method& method) {
    VStateless_class* base = value_class.base_class();
    if (!base)
        return;
    Method* base_method = base->get_method(method_name);
    if (!base_method)
        return;
    VStateless_class* origin = base;
    while (VStateless_class* next = origin->base_class()) {
        if (next->get_method(method_name) != base_method)
            break;
        origin = next;
    }
    const String& key = &method == base_method ? texts().inherited : texts().overridden;
    put(info, key, *new VString(class_name_of(*origin)));
}

void put_native_info(VHash& info, const Method& method) {
    put(info, texts().min_params, *new VInt(method.min_params));
    put(info, texts().max_params, *new VInt(method.max_params));
    if (method.call_type == Method::CT_STATIC)
        put(info, texts().call_type, *new VString(texts().static_call));
    else if (method.call_type == Method::CT_DYNAMIC)
        put(info, texts().call_type, *new VString(texts().dynamic_call));
}

void put_script_info(Request& request, VHash& info, const Method& method) {
    if (const String* file = request.method_file(method))
        put(info, texts().file, *new VString(*file));
    int count = method.param_count();
    for (int i = 0; i < count; ++i)
        put_index(info, i, *new VString(*method.params->get(i)));
}

void reflection_method_info(Request& request, Call_params& params) {
    const String* class_name = nullptr;
    VStateless_class& found = class_parameter(request, params, &class_name);
    VStateless_class* value_class = found.class_of();
    if (!value_class)
        throw Exception("zorvel.runtime", class_name, "class does not have methods");
    const String& method_name = name_parameter(params, 1, "method_name must be string");
    Method* method = value_class->get_method(method_name);
    if (!method)
        throw Exception("zorvel.runtime", &method_name, "method not found in class %s", class_name->flatten());
    VHash& info = *new VHash();
    put_origin(info, *value_class, method_name, *method);
    if (method->native)
        put_native_info(info, *method);
    else
        put_script_info(request, info, *method);
    request.write_result(info);
}

// A value is dynamic when it is not its own class: an object, or any value
// that is not a class at all.
bool is_dynamic_self(Value& value) { return value.class_of() != &value; }

void reflection_dynamical(Request& request, Call_params& params) {
    bool dynamic = false;
    if (params.count() > 0) {
        dynamic = is_dynamic_self(params[0]);
    } else if (VMethodFrame* caller = request.method_frame()->caller()) {
        // The frame current here is this method's own; its caller is the
        // method that asks whether it was called on an object.
        dynamic = is_dynamic_self(caller->self());
    }
    request.write_result(VBool::get(dynamic));
}

void reflection_copy(Request& request, Call_params& params) {
    Value& source = params.check_junction(0, false, "source must not be code");
    HashStringValue* pairs = source.to_hash();
    if (!pairs)
        throw Exception("zorvel.runtime", nullptr, "source must have hash representation");
    Value& destination = params.check_junction(1, false, "destination must not be code");
    // The pairs are taken first: setters of the destination run script code,
    // which may change the source while the copy goes on.
    Array<CORD> keys(pairs->count());
    Array<Value*> values(pairs->count());
    pairs->for_each([&](CORD key, Value* value) {
        keys.push(key);
        values.push(value);
    });
    for (size_t i = 0; i < keys.count(); ++i)
        request.write_element(destination, *new String(String::Chars(keys.get(i)), L_TAINTED), values.get(i));
}

// The constructor of create: the class's own element of that name, which
// must be a junction carrying a method.
Method& constructor_of(VStateless_class& value_class, const String& constructor_name) {
    Value* element = value_class.read_element(constructor_name);
    Junction* junction = element ? element->to_junction() : nullptr;
    if (!junction || !junction->method())
        throw Exception("zorvel.runtime", &constructor_name, "constructor must be declared in class '%s'",
                        value_class.name_cstr());
    return const_cast<Method&>(*junction->method());
}

// The call-type and parameter-count refusals of create, before anything
// is made or run.
void check_constructor_call(VStateless_class& value_class, const String& constructor_name, const Method& method,
                            int count) {
    int max_params;
    if (method.native) {
        if (method.call_type == Method::CT_STATIC)
            throw Exception("zorvel.runtime", &constructor_name,
                            "native method of class '%s' (%s) is not allowed to be called dynamically",
                            value_class.name_cstr(), value_class.type_name());
        if (count < method.min_params)
            throw Exception("zorvel.runtime", &constructor_name,
                            "native method of class '%s' (%s) accepts minimum %d parameter(s) (%d passed)",
                            value_class.name_cstr(), value_class.type_name(), method.min_params, count);
        max_params = method.max_params;
    } else {
        max_params = method.rest_param ? count : method.param_count();
    }
    if (count > max_params)
        throw Exception("zorvel.runtime", &constructor_name,
                        "method of class '%s' (%s) accepts maximum %d parameter(s) (%d passed)",
                        value_class.name_cstr(), value_class.type_name(), max_params, count);
}

void reflection_create(Request& request, Call_params& params) {
    VStateless_class& value_class = class_parameter(request, params, nullptr);
    const String& constructor_name = name_parameter(params, 1, "constructor_name must be string");
    Method& method = constructor_of(value_class, constructor_name);
    int count = params.count() - 2;
    check_constructor_call(value_class, constructor_name, method, count);
    if (method.call_type == Method::CT_STATIC)
        throw Exception("zorvel.runtime", nullptr, "method is static and can not be used as constructor");
    Value* object = value_class.new_instance(request.pool());
    if (!object)
        throw Exception("zorvel.runtime", nullptr,
                        "is not a constructor, system class '%s' can be constructed only implicitly",
                        value_class.name_cstr());

    VConstructorFrame frame(method, request.method_frame(), *object);
    frame.keep_value(*object);
    if (count == 0) {
        frame.bind_no_params();
    } else {
        // Code among the parameters runs before anything is bound; the
        // values stay in collected memory for the whole call.
        Value** values = static_cast<Value**>(safe_malloc(sizeof(Value*) * (size_t)count));
        for (int i = 0; i < count; ++i)
            values[i] = &request.evaluate(params[i + 2], true).as_value();
        frame.bind_params(values, count);
    }
    request.call_in_frame(frame);
    object->resume_default_setter();

    Outcome outcome = frame.outcome();
    WContext& context = *request.write_context();
    if (outcome.value)
        context.write_any(*outcome.value, keep_appended);
    else
        context.append_string(*outcome.text, keep_appended);
}

struct Reflection_method {
    const char* name;
    Native_handler handler;
    int min_params;
    int max_params;
};

// In registration order.
const Reflection_method reflection_methods_table[] = {
    {"create", reflection_create, 2, 2 + create_max_constructor_params},
    {"classes", reflection_classes, 0, 0},
    {"class", reflection_class, 1, 1},
    {"class_name", reflection_class_name, 1, 1},
    {"base", reflection_base, 1, 1},
    {"base_name", reflection_base_name, 1, 1},
    {"methods", reflection_methods, 1, 1},
    {"fields", reflection_fields, 1, 1},
    {"method_info", reflection_method_info, 2, 2},
    {"dynamical", reflection_dynamical, 0, 1},
    {"copy", reflection_copy, 2, 2},
};

Methoded* make_reflection() {
    static MReflection* made = new MReflection();
    return made;
}

Builtin_class_provider provider(BUILTIN_REFLECTION, make_reflection);

}  // namespace

MReflection::MReflection() : Methoded("reflection") {
    for (const Reflection_method& entry : reflection_methods_table)
        register_native(entry.name, Method::CT_STATIC, entry.handler, entry.min_params, entry.max_params,
                        Method::CO_INTO_CALLER);
}
