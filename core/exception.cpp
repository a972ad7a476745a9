// Construction of exceptions: the comment buffer and its formatting.
#include "core/exception.h"

#include "core/memory.h"
#include "core/text_format.h"
#include "core/string.h"

Exception::Exception(const char* type, const String* source, const char* format, ...)
    : type_(type), source_(source), comment_(nullptr) {
    // Without a format, comment_ stays null, so comment() gives null and not an empty text.
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    format_comment(format, args);
    va_end(args);
}

// Formatting consumes args; the caller still ends it with va_end and must not read from it again.
Exception::Exception(const char* type, const String* source, const char* format, va_list args)
    : type_(type), source_(source), comment_(nullptr) {
    if (format)
        format_comment(format, args);
}

void Exception::format_comment(const char* format, va_list args) {
    // The collector does not scan atomic memory for pointers, which suits a buffer of characters
    // only.
    comment_ = static_cast<char*>(GC_MALLOC_ATOMIC(comment_size));
    if (!comment_)
        report_out_of_memory("allocate clean", comment_size);
    zv_vsnprintf(comment_, comment_size, format, args);
}

const String* Exception::source() const {
    // Emptiness is tested at each call; source_ itself keeps the pointer given.
    return source_ && !source_->is_empty() ? source_ : nullptr;
}
