// Json_push_reader: the character-at-a-time JSON reader behind json:parse.
// The caller feeds it the text one byte at a time and tells it when the text
// ends; a fixed state machine over character classes checks the syntax, a
// stack of modes tracks the open containers, and what the reader recognises
// goes to a callback as events. The reader builds no values of its own.
//
// The accepted text is JSON with a few properties of this reader: the
// document must be an object or an array; "/* ... */" comments are accepted
// when allowed; a decimal point needs no digits after it ("1." is a number);
// a leading 0 takes no further digits or exponent; raw TAB, LF and CR are
// refused inside strings; bytes 128-255 pass through strings unchecked.
#ifndef ZORVEL_CLASSES_DATA_JSON_PUSH_READER_H
#define ZORVEL_CLASSES_DATA_JSON_PUSH_READER_H

#include <cstddef>
#include <cstdint>

#include "core/memory.h"

// The events the reader sends, with what their data holds.
enum Json_event_type {
    JSON_ARRAY_BEGIN = 1,
    JSON_ARRAY_END = 2,
    JSON_OBJECT_BEGIN = 3,
    JSON_OBJECT_END = 4,
    JSON_INTEGER = 5,  // integer
    JSON_FLOAT = 6,    // number, or text and length with manual floats
    JSON_NULL = 7,
    JSON_TRUE = 8,
    JSON_FALSE = 9,
    JSON_STRING = 10,  // text and length: the unescaped UTF-8 bytes
    JSON_KEY = 11      // text and length
};

// The reasons a byte is refused; 0 for the stops that record none.
enum Json_error_kind {
    JSON_ERROR_NONE = 0,
    JSON_ERROR_INVALID_CHAR = 1,
    JSON_ERROR_INVALID_KEYWORD = 2,
    JSON_ERROR_INVALID_ESCAPE_SEQUENCE = 3,
    JSON_ERROR_INVALID_UNICODE_SEQUENCE = 4,
    JSON_ERROR_INVALID_NUMBER = 5,
    JSON_ERROR_NESTING_DEPTH_REACHED = 6,
    JSON_ERROR_UNBALANCED_COLLECTION = 7,
    JSON_ERROR_EXPECTED_KEY = 8,
    JSON_ERROR_EXPECTED_COLON = 9,
    JSON_ERROR_OUT_OF_MEMORY = 10
};

// The data of one event; text is NUL-terminated and valid only during the
// callback (the reader's own buffer). The text may hold NUL bytes that came
// from "\u0000" escapes; length counts them.
struct Json_event_value {
    int64_t integer;
    double number;
    const char* text;
    size_t length;
};

// Nonzero to go on, 0 to stop the reader.
typedef int (*Json_callback)(void* context, int type, const Json_event_value* value);

struct Json_reader_config {
    Json_callback callback;
    void* context;
    // The most containers open at once; 0 is taken as 1, negative: no limit.
    int depth;
    int allow_comments;
    // A number with a fraction or exponent arrives as its text.
    int handle_floats_manually;

    // No callback, no context, depth 127, no comments, floats as doubles;
    // a null config is ignored.
    static void init_defaults(Json_reader_config* config);
};

class Json_push_reader {
public:
    // A reader in the start state; a null config takes the defaults. The
    // reader lives in the collected heap until destroy.
    static Json_push_reader* create(const Json_reader_config* config);
    // Frees the separately allocated stack and token buffer, then the reader.
    static void destroy(Json_push_reader* reader);

    // 1 when the byte (0 to 255) was accepted, else 0 with the error kind
    // readable through last_error; a reader that refused a byte refuses
    // every later one. A negative byte fails with kind 1.
    int feed(int byte);
    // Feeds length bytes as feed does one by one; gives the number of bytes
    // accepted, length when every byte was (the byte at the result was
    // refused otherwise).
    size_t feed_text(const char* text, size_t length);
    // 1 when what was fed forms a complete document (spaces and comments
    // alone included), else 0 with kind 7.
    int done();
    int last_error() const { return error_kind_; }

    // 1 when text holds only space, TAB, LF and CR (the empty text too), 0
    // otherwise or for a null text.
    static int is_white_space(const char* text);

private:
    static const int inline_stack_size = 128;
    static const size_t inline_buffer_size = 3500;

    Json_callback callback_;
    void* context_;
    unsigned char state_;
    unsigned char state_after_comment_;
    unsigned char pending_type_;
    bool escape_pending_;
    bool in_comment_;
    bool allow_comments_;
    bool handle_floats_manually_;
    unsigned char error_kind_;
    bool stopped_;
    char decimal_point_;
    uint16_t high_surrogate_;
    int current_byte_;
    int depth_;
    int top_;
    int stack_capacity_;
    unsigned char* stack_;
    char* buffer_;
    size_t buffer_capacity_;
    size_t buffer_length_;
    unsigned char inline_stack_[inline_stack_size];
    char inline_buffer_[inline_buffer_size];

    Json_push_reader() = default;

    int fail(int kind);
    int fail_in_state();
    // Room for needed bytes and a NUL after the token text.
    void grow_buffer(size_t needed);
    void store(int byte_class);
    int store_escaped();
    void take_back() { --buffer_length_; }
    void clear_buffer() { buffer_length_ = 0; }
    bool push(unsigned char mode);
    void pop() { --top_; }
    unsigned char top_mode() const { return stack_[top_]; }
    bool send(int type, const Json_event_value* value);
    bool emit_pending();
    int act(int action);
    int decode_unicode_escape();
    void store_utf8(uint32_t code_point);
};

#endif
