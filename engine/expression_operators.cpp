// The operators of expressions: arithmetic, bit operations, logic,
// numeric and text comparisons, the type test and the tests of files,
// directories and the request URI.
#include <climits>
#include <cmath>

#include "core/exception.h"
#include "core/file_access.h"
#include "core/vbool.h"
#include "core/vdouble.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/executor.h"
#include "engine/request.h"

namespace {

[[noreturn]] void zero_division(const char* message) { throw Exception("number.zerodivision", nullptr, "%s", message); }

bool uri_begins_with(Request& request, const String& prefix) {
    const String* uri = request.uri();
    if (!uri || uri->is_empty())
        return false;
    size_t length = prefix.byte_length();
    if (length > uri->byte_length())
        return false;
    return CORD_ncmp(uri->body(), 0, prefix.body(), 0, length) == 0;
}

int int_quotient(int left, int right) {
    if (right == -1)
        return (int)(0u - (unsigned)left);
    return left / right;
}

Value& int_result(Operation op, int left, int right) {
    switch (op) {
    case IDIVIDE:
        if (right == 0)
            zero_division("Division by zero");
        return *new VInt(int_quotient(left, right));
    case LSHIFT:
        return *new VInt((int)((unsigned)left << (right & 31)));
    case RSHIFT:
        return *new VInt(left >> (right & 31));
    case BITAND:
        return *new VInt(left & right);
    case BITOR:
        return *new VInt(left | right);
    default:
        return *new VInt(left ^ right);
    }
}

Value& double_result(Operation op, double left, double right) {
    switch (op) {
    case MINUS:
        return *new VDouble(left - right);
    case PLUS:
        return *new VDouble(left + right);
    case TIMES:
        return *new VDouble(left * right);
    case DIVIDE:
        if (right == 0)
            zero_division("Division by zero");
        return *new VDouble(left / right);
    default:
        if (right == 0)
            zero_division("Modulus by zero");
        return *new VDouble(fmod(left, right));
    }
}

bool number_comparison(Operation op, double left, double right) {
    switch (op) {
    case NLT: return left < right;
    case NGT: return left > right;
    case NLE: return left <= right;
    case NGE: return left >= right;
    case NEQ: return left == right;
    default: return left != right;
    }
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

void run_unary_operator(Request& request, Operation op) {
    Value& x = request.stack().pop();
    Value* result;
    switch (op) {
    case NEGATE:
        result = new VDouble(-x.to_double());
        break;
    case BITNOT:
        result = new VDouble((double)~x.to_int());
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
    request.stack().push(result);
}

void run_binary_operator(Request& request, Operation op) {
    Value& right = request.stack().pop();
    Value& left = request.stack().pop();
    Value* result;
    if (op >= MINUS && op <= REMAINDER) {
        double l = left.to_double();
        result = &double_result(op, l, right.to_double());
    } else if (op >= IDIVIDE && op <= BITXOR) {
        int l = left.to_int();
        result = &int_result(op, l, right.to_int());
    } else if (op == LXOR) {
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
    request.stack().push(result);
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
