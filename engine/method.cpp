// Methods: native construction, the cached method junction and the
// parameter-count check of native calls.
#include "engine/method.h"

#include "core/exception.h"
#include "core/value.h"
#include "engine/junction.h"
#include "engine/stateless_class.h"

// Creates native methods, binds methods to a self through junctions and raises the error for a
// wrong parameter count. The inline check_param_count in the header tests the count and comes here
// only to throw. Each method remembers up to two junctions, so repeated lookups for the same self
// share one object.
Method* Method::new_native(Call_type call_type, Native_handler handler, int min_params, int max_params,
                           Call_optimization call_optimization) {
    Method* method = new Method();
    method->call_type = call_type;
    method->native = handler;
    method->min_params = min_params;
    method->max_params = max_params;
    method->call_optimization = call_optimization;
    // Frames add no $result local for a method with this usage.
    method->result_usage = RU_NO_RESULT;
    return method;
}

int Method::param_count() const { return params ? static_cast<int>(params->count()) : 0; }

VJunction* Method::junction_for(Value& self) {
    if (!junction) {
        junction = new VJunction(Junction::for_method(self, *this));
        return junction;
    }
    // Selves are compared by address. The first junction is never replaced: after lookups for A, B
    // and C, A still finds its own, while B needs a new one.
    if (junction->junction().self() == &self)
        return junction;
    if (last_junction && last_junction->junction().self() == &self)
        return last_junction;
    last_junction = new VJunction(Junction::for_method(self, *this));
    return last_junction;
}

void Method::fail_param_count(const Value& self, int count) const {
    // The caller has found count out of range, so not below means above: with limits 2 and 3, a
    // count of 1 reports minimum 2 and a count of 4 reports maximum 3.
    bool below = count < min_params;
    VStateless_class* self_class = self.class_of();
    throw Exception("zorvel.runtime", nullptr, "native method of %s (%s) accepts %s %d parameter(s) (%d present)",
                    self_class ? self_class->name_cstr() : "", self.type_name(), below ? "minimum" : "maximum",
                    below ? min_params : max_params, count);
}

VJunction* new_accessor_junction(Value& self, Method& method, const String* element_name, bool getter) {
    return new VJunction(Junction::for_accessor(self, method, element_name, getter));
}
