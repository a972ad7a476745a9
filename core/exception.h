// Exception: the one error type of the whole system. What kind of error it is
// stands in its type string ("zorvel.runtime", "file.missing", ...); the source
// is the text that caused the problem, the comment a printf-formatted message of
// at most 1023 bytes. Thrown by value, caught by reference; copies share texts.
#ifndef ZORVEL_CORE_EXCEPTION_H
#define ZORVEL_CORE_EXCEPTION_H

#include <cstdarg>

class String;

class Exception {
public:
    static const int comment_size = 1024;

    // Empty exception, for subclasses that fill the fields themselves.
    Exception() : type_(nullptr), source_(nullptr), comment_(nullptr) {}

    // type and source are kept as pointers, not copied. When format is not null,
    // the message is formatted into a fresh buffer and cut at 1023 bytes.
    Exception(const char* type, const String* source, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    Exception(const char* type, const String* source, const char* format, va_list args);

    const char* type() const { return type_; }
    // The source when present and not empty, else null.
    const String* source() const;
    const char* comment() const { return comment_; }

protected:
    const char* type_;
    const String* source_;
    char* comment_;

    void format_comment(const char* format, va_list args);
};

#endif
