// The operators of expressions: arithmetic, bit operations, logic,
// numeric and text comparisons, the type test and the tests of files,
// directories and the request URI.
#include "core/file_access.h"
#include "core/vbool.h"
#include "core/vdouble.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/executor.h"
#include "engine/number_operators.h"
#include "engine/request.h"

namespace {

bool uri_begins_with(Request& request, const String& prefix) {
    const String* uri = request.uri();
    if (!uri || uri->is_empty())
        return false;
    size_t length = prefix.byte_length();
    if (length > uri->byte_length())
        return false;
    return CORD_ncmp(uri->body(), 0, prefix.body(), 0, length) == 0;
}

// Frees an operand that only the popped stack slot held.
void drop_if_fresh(Value& operand, bool fresh) {
    if (fresh)
        delete &operand;
}

// The result of an operator as a number of type T: a fresh operand of that
// very type is reused for it (nothing else holds it), else a new one is made;
// a fresh operand not reused is freed. Inlined into each operator, as it
// runs for every arithmetic result.
template <typename T, typename N>
[[gnu::always_inline]] inline Value& number_result(Value& left, bool left_fresh, Value& right, bool right_fresh,
                                                   N number) {
    T* reused = nullptr;
    if (left_fresh && T::is(left)) {
        reused = static_cast<T*>(&left);
        left_fresh = false;
    } else if (right_fresh && T::is(right)) {
        reused = static_cast<T*>(&right);
        right_fresh = false;
    }
    drop_if_fresh(left, left_fresh);
    drop_if_fresh(right, right_fresh);
    if (!reused)
        return *new T(number);
    reused->set_value(number);
    return *reused;
}

bool text_comparison(Operation op, int order) {
    switch (op) {
    case SLT: return order < 0;
    case SGT: return order > 0;
    case SLE: return order <= 0;
    case SGE: return order >= 0;
    case SEQ: return order == 0;
    default: return order != 0;
    }
}

}  // namespace

const String& name_text(const Value& value) { return value.string_or_throw(); }

void run_unary_operator(Request& request, Operation op, Fresh_numbers& fresh) {
    Value_stack& stack = request.stack();
    size_t at = stack.count() - 1;
    Value& x = stack.pop();
    // A lent local goes back to its frame: only a fresh number is the
    // operator's to reuse or free.
    bool x_fresh = fresh.take(at, &x) == Fresh_numbers::FRESH;
    Value* result;
    switch (op) {
    case NEGATE:
        result = &number_result<VDouble>(x, x_fresh, x, false, -x.to_double());
        break;
    case BITNOT:
        result = &number_result<VDouble>(x, x_fresh, x, false, (double)~x.to_int());
        break;
    case LNOT:
        result = &VBool::get(!x.to_bool());
        break;
    case IS_DEF:
        result = &VBool::get(x.defined());
        break;
    case URI_IN:
        result = &VBool::get(uri_begins_with(request, name_text(x)));
        break;
    case FILE_TEST:
        result = &VBool::get(zv_file_readable(request.disk_path(name_text(x))));
        break;
    default:
        result = &VBool::get(zv_dir_exists(request.disk_path(name_text(x))));
        break;
    }
    if (op == NEGATE || op == BITNOT)
        fresh.add(at, result);
    else
        drop_if_fresh(x, x_fresh);
    stack.push(result);
}

void run_binary_operator(Request& request, Operation op, Fresh_numbers& fresh) {
    Value_stack& stack = request.stack();
    size_t right_at = stack.count() - 1;
    Value& right = stack.pop();
    Value& left = stack.pop();
    bool right_fresh = fresh.take(right_at, &right) == Fresh_numbers::FRESH;
    bool left_fresh = fresh.take(right_at - 1, &left) == Fresh_numbers::FRESH;
    Value* result;
    if (op >= MINUS && op <= REMAINDER) {
        double l = left.to_double();
        double number = double_value(op, l, right.to_double());
        result = &number_result<VDouble>(left, left_fresh, right, right_fresh, number);
        fresh.add(right_at - 1, result);
        stack.push(result);
        return;
    }
    if (op >= IDIVIDE && op <= BITXOR) {
        int l = left.to_int();
        int number = int_value(op, l, right.to_int());
        result = &number_result<VInt>(left, left_fresh, right, right_fresh, number);
        fresh.add(right_at - 1, result);
        stack.push(result);
        return;
    }
    if (op == LXOR) {
        bool l = left.to_bool();
        result = &VBool::get(l != right.to_bool());
    } else if (op >= NLT && op <= NNE) {
        double r = right.to_double();
        result = &VBool::get(number_comparison(op, left.to_double(), r));
    } else if (op >= SLT && op <= SNE) {
        const String& r = name_text(right);
        const String& l = name_text(left);
        result = &VBool::get(text_comparison(op, CORD_cmp(l.body(), r.body())));
    } else {
        const String& type = name_text(right);
        result = &VBool::get(left.as_type(type.flatten()) != nullptr);
    }
    drop_if_fresh(left, left_fresh);
    drop_if_fresh(right, right_fresh);
    stack.push(result);
}

void run_logical_operator(Request& request, Operation op) {
    Value& right_code = request.stack().pop();
    const Compiled_code& code = *reinterpret_cast<const Compiled_code*>(&right_code);
    bool left = request.stack().pop().to_bool();
    bool decided = op == AND_THEN ? !left : left;
    if (decided) {
        request.stack().push(&VBool::get(left));
        return;
    }
    request.run_code(code);
    bool right = request.stack().pop().to_bool();
    request.stack().push(&VBool::get(right));
}
