// The JSON push reader: a table of character classes, a table of
// transitions by state and class whose entries are states or actions, and
// the actions that store, unescape and report tokens.
#include "classes/data/json_push_reader.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "core/hex_digit.h"
#include "core/utf8.h"

namespace {

// Modes of the container stack.
enum Mode : unsigned char { MODE_ARRAY = 1, MODE_DONE = 2, MODE_KEY = 3, MODE_OBJECT = 4 };

// Pending token kinds are the event types of the values they become.
const unsigned char PENDING_NONE = 0;

const int class_count = 32;
const int state_count = 36;
// A byte below 32 other than TAB, LF and CR.
const signed char invalid_class = -1;

// Character classes by byte below 128; every byte from 128 up is class 30.
struct Class_table {
    signed char classes[128];

    Class_table() {
        for (int byte = 0; byte < 32; ++byte)
            classes[byte] = invalid_class;
        for (int byte = 32; byte < 128; ++byte)
            classes[byte] = 30;
        classes[' '] = 0;
        classes['\t'] = classes['\n'] = classes['\r'] = 1;
        // The position in the string gives the class: '{' is 2, '"' is 8, the backslash 9, '/' 10
        // and '0' 14. The transition table is written in these numbers, so reordering the string
        // would break it.
        const char* specials = "{}[]:,\"\\/+-.0";
        for (int index = 0; specials[index]; ++index)
            classes[static_cast<unsigned char>(specials[index])] = static_cast<signed char>(2 + index);
        for (int byte = '1'; byte <= '9'; ++byte)
            classes[byte] = 15;
        // These are the small letters used by keywords, escapes and hex digits, from 'a' as 16 to
        // 'u' as 27. The hex letters a to f come first and so follow the digits without a gap, as
        // classes 16 to 21.
        const char* letters = "abcdeflnrstu";
        for (int index = 0; letters[index]; ++index)
            classes[static_cast<unsigned char>(letters[index])] = static_cast<signed char>(16 + index);
        classes['A'] = classes['B'] = classes['C'] = classes['D'] = classes['F'] = 28;
        // 'E' is apart from the other capital hex digits because it also opens an exponent.
        classes['E'] = 29;
        classes['*'] = 31;
    }
};

const Class_table class_table;

int class_of_byte(int byte) { return byte < 128 ? class_table.classes[byte] : 30; }

// A byte that a string takes as it is: not a quote, a backslash, TAB, LF,
// CR or another control byte.
bool stays_in_string(unsigned char byte) {
    int byte_class = class_of_byte(byte);
    return byte_class != invalid_class && byte_class != 1 && byte_class != 8 && byte_class != 9;
}

// A transition entry: a state below state_count, an action from
// action_base on, or no transition.
const signed char no_transition = -1;
// The gap keeps the three kinds of entry apart in one signed char: -1 is a refusal, 0 to 35 a
// state, and 102 to 122 the actions 2 to 22. An action number above 27 would not fit.
const signed char action_base = 100;
signed char action(int number) { return static_cast<signed char>(action_base + number); }

struct Transition_table {
    signed char next[state_count][class_count];

    void set(int state, std::initializer_list<int> classes, signed char target) {
        for (int byte_class : classes)
            next[state][byte_class] = target;
    }
    void set_range(int state, int first, int last, signed char target) {
        for (int byte_class = first; byte_class <= last; ++byte_class)
            next[state][byte_class] = target;
    }
    // What a value ends with: whitespace to "after a value", the closers,
    // the comma and (where allowed) a comment.
    void set_value_end(int state, bool comment) {
        set(state, {0, 1}, 1);
        set(state, {3}, action(8));
        set(state, {5}, action(7));
        set(state, {7}, action(3));
        if (comment)
            set(state, {10}, action(10));
    }
    void set_value_start(int state) {
        set(state, {0, 1}, static_cast<signed char>(state));
        set(state, {2}, action(6));
        set(state, {4}, action(5));
        set(state, {8}, action(17));
        set(state, {10}, action(10));
        set(state, {12}, action(18));
        set(state, {14}, action(19));
        set(state, {15}, action(20));
        set(state, {21}, action(12));
        set(state, {23}, action(14));
        set(state, {26}, action(13));
    }
    // A keyword letter; the last letter but one also takes a comment.
    void set_letter(int state, int byte_class, int target, bool last) {
        set(state, {byte_class}, static_cast<signed char>(target));
        if (last)
            set(state, {10}, action(10));
    }

    Transition_table() {
        // Filling each byte with -1 makes every pair of state and class a refusal unless it is set
        // below. Later calls overwrite earlier ones, so the order matters where ranges overlap.
        memset(next, no_transition, sizeof next);
        set(0, {0, 1}, 0);
        set(0, {2}, action(6));
        set(0, {4}, action(5));
        set(0, {10}, action(10));

        set(1, {0, 1}, 1);
        set(1, {3}, action(8));
        set(1, {5}, action(7));
        set(1, {7}, action(3));
        set(1, {10}, action(10));

        set(2, {0, 1}, 2);
        set(2, {3}, action(9));
        set(2, {8}, action(17));
        set(2, {10}, action(10));

        set(3, {0, 1}, 3);
        set(3, {8}, action(17));
        set(3, {10}, action(10));

        set(4, {0, 1}, 4);
        set(4, {6}, action(2));
        set(4, {10}, action(10));

        // Both states want a value, but only state 6, right after '[', also takes ']'. After a
        // comma the state is 5, so "[1,]" is refused. States 2 and 3 differ in the same way for
        // '}'.
        set_value_start(5);
        set_value_start(6);
        set(6, {5}, action(7));

        set(7, {0}, 7);
        set(7, {8}, action(4));
        set(7, {9}, action(21));
        // Together the two ranges leave out class 1, so a raw TAB, LF or CR inside a string is
        // refused, and classes 8 and 9, which have actions of their own.
        set_range(7, 2, 7, 7);
        set_range(7, 10, 31, 7);

        set(8, {8, 9, 10, 17, 21, 23, 24, 26}, 7);
        set(8, {27}, 9);

        // Each state takes one hex digit: classes 14 to 21 are 0 to 9 and a to f, 28 and 29 the
        // capitals. The fourth digit, in state 12, starts the decoding instead of moving on.
        for (int state = 9; state <= 12; ++state) {
            signed char target = state < 12 ? static_cast<signed char>(state + 1) : action(22);
            set_range(state, 14, 21, target);
            set(state, {28, 29}, target);
        }

        set(13, {14}, 14);
        set(13, {15}, 15);

        // No entry is made for further digits, so a number such as 01 is refused at its second
        // digit.
        set_value_end(14, true);
        set(14, {13}, action(16));

        set_value_end(15, true);
        set(15, {13}, action(16));
        set(15, {14, 15}, 15);
        set(15, {20, 29}, action(15));

        set_value_end(16, true);
        set(16, {14, 15}, 16);
        set(16, {20, 29}, 17);

        set(17, {11, 12}, 18);
        set(17, {14, 15}, 19);
        set(18, {14, 15}, 19);

        set_value_end(19, false);
        set(19, {14, 15}, 19);

        set_letter(20, 24, 21, false);  // t r
        set_letter(21, 27, 22, false);  // tr u
        set_letter(22, 20, 1, true);    // tru e
        set_letter(23, 16, 24, false);  // f a
        set_letter(24, 22, 25, false);  // fa l
        set_letter(25, 25, 26, false);  // fal s
        set_letter(26, 20, 1, true);    // fals e
        set_letter(27, 27, 28, false);  // n u
        set_letter(28, 22, 29, false);  // nu l
        set_letter(29, 22, 1, true);    // nul l

        set(30, {31}, 31);
        set_range(31, 0, 30, 31);
        set(31, {31}, 32);
        set_range(32, 0, 30, 31);
        set(32, {10}, action(11));
        set(32, {31}, 32);

        set_value_end(33, false);
        set(33, {14, 15}, 16);
        set(33, {20, 29}, 17);

        set(34, {9}, 35);
        set(35, {27}, 9);
    }
};

const Transition_table transitions;

// The error kind of a refused byte in a state.
int error_kind_of_state(int state, int byte) {
    // A closer before anything was opened counts as unbalanced; other refused bytes at the start,
    // such as the first digit of a bare number, are invalid characters.
    if (state == 0)
        return byte == ']' || byte == '}' ? JSON_ERROR_UNBALANCED_COLLECTION : JSON_ERROR_INVALID_CHAR;
    if (state == 6)
        return JSON_ERROR_UNBALANCED_COLLECTION;
    if (state == 2 || state == 3)
        return JSON_ERROR_EXPECTED_KEY;
    if (state == 4)
        return JSON_ERROR_EXPECTED_COLON;
    if ((state >= 9 && state <= 12) || state == 34 || state == 35)
        return JSON_ERROR_INVALID_UNICODE_SEQUENCE;
    if (state >= 13 && state <= 19)
        return JSON_ERROR_INVALID_NUMBER;
    if (state >= 20 && state <= 29)
        return JSON_ERROR_INVALID_KEYWORD;
    return JSON_ERROR_INVALID_CHAR;
}

}  // namespace

void Json_reader_config::init_defaults(Json_reader_config* config) {
    if (!config)
        return;
    config->callback = nullptr;
    config->context = nullptr;
    config->depth = 127;
    config->allow_comments = 0;
    config->handle_floats_manually = 0;
}

Json_push_reader* Json_push_reader::create(const Json_reader_config* config) {
    Json_reader_config defaults;
    Json_reader_config::init_defaults(&defaults);
    if (!config)
        config = &defaults;
    Json_push_reader* reader = new (safe_malloc(sizeof(Json_push_reader))) Json_push_reader();
    reader->callback_ = config->callback;
    reader->context_ = config->context;
    reader->state_ = 0;
    reader->state_after_comment_ = 0;
    reader->pending_type_ = PENDING_NONE;
    reader->escape_pending_ = false;
    reader->in_comment_ = false;
    reader->allow_comments_ = config->allow_comments != 0;
    reader->handle_floats_manually_ = config->handle_floats_manually != 0;
    reader->error_kind_ = JSON_ERROR_NONE;
    reader->stopped_ = false;
    // strtod reads the locale's decimal point, so it is noted here for action 16 to put in place
    // of '.' when the reader converts fractions itself.
    const char* point = localeconv()->decimal_point;
    reader->decimal_point_ = point && *point ? *point : '.';
    reader->high_surrogate_ = 0;
    reader->current_byte_ = 0;
    // Afterwards depth_ is -1 for no limit or at least 1. A limited stack needs one entry more
    // than the depth, for the MODE_DONE at its bottom, and is allocated once at full size; an
    // unlimited one starts inline and grows in push().
    reader->depth_ = config->depth == 0 ? 1 : config->depth < 0 ? -1 : config->depth;
    int capacity = reader->depth_ < 0 ? inline_stack_size : reader->depth_ + 1;
    reader->stack_capacity_ = capacity;
    reader->stack_ = capacity <= inline_stack_size ? reader->inline_stack_
                                                    : static_cast<unsigned char*>(safe_malloc_atomic(capacity));
    reader->top_ = -1;
    reader->buffer_ = reader->inline_buffer_;
    reader->buffer_capacity_ = inline_buffer_size;
    reader->buffer_length_ = 0;
    reader->buffer_[0] = 0;
    // This entry stays at the bottom for the whole parse; done() finds it on top again only when
    // every container has been closed.
    reader->push(MODE_DONE);
    return reader;
}

void Json_push_reader::destroy(Json_push_reader* reader) {
    if (!reader)
        return;
    // The inline arrays are part of the reader's own block and must not be freed separately.
    if (reader->stack_ != reader->inline_stack_)
        GC_FREE(reader->stack_);
    if (reader->buffer_ != reader->inline_buffer_)
        GC_FREE(reader->buffer_);
    GC_FREE(reader);
}

int Json_push_reader::is_white_space(const char* text) {
    if (!text)
        return 0;
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
            return 0;
    return 1;
}

int Json_push_reader::fail(int kind) {
    // After a failure feed() refuses every further byte, and the kind stays as it was set here.
    error_kind_ = static_cast<unsigned char>(kind);
    stopped_ = true;
    return 0;
}

int Json_push_reader::fail_in_state() { return fail(error_kind_of_state(state_, current_byte_)); }

void Json_push_reader::grow_buffer(size_t needed) {
    size_t capacity = buffer_capacity_;
    // The extra byte is for the closing NUL that is written behind a token when it is reported.
    while (capacity < buffer_length_ + needed + 1)
        capacity *= 2;
    char* grown = static_cast<char*>(safe_malloc_atomic(capacity));
    memcpy(grown, buffer_, buffer_length_);
    if (buffer_ != inline_buffer_)
        GC_FREE(buffer_);
    buffer_ = grown;
    buffer_capacity_ = capacity;
}

// An escape letter after a backslash: the stored backslash is replaced by
// the character it stands for; "\u" is kept for the hex decoder. 0 for a
// letter that is no escape.
int Json_push_reader::store_escaped() {
    escape_pending_ = false;
    take_back();
    char stored;
    switch (current_byte_) {
    case '"': stored = '"'; break;
    case '/': stored = '/'; break;
    case '\\': stored = '\\'; break;
    case 'b': stored = '\b'; break;
    case 'f': stored = '\f'; break;
    case 'n': stored = '\n'; break;
    case 'r': stored = '\r'; break;
    case 't': stored = '\t'; break;
    // The backslash is put back so that the escape fills six bytes, as decode_unicode_escape()
    // expects. This adds two bytes after one was taken away, which the room ensured by feed()
    // covers.
    case 'u':
        buffer_[buffer_length_++] = '\\';
        stored = 'u';
        break;
    default: return fail(JSON_ERROR_INVALID_ESCAPE_SEQUENCE);
    }
    buffer_[buffer_length_++] = stored;
    return 1;
}

void Json_push_reader::store(int byte_class) {
    if (in_comment_)
        return;
    // Whitespace between tokens is dropped, but while a token is pending it is kept, since a
    // string needs its spaces. After a number it is stored as well and cut off by emit_pending().
    if (byte_class >= 2 || pending_type_ != PENDING_NONE)
        buffer_[buffer_length_++] = static_cast<char>(current_byte_);
}

bool Json_push_reader::push(unsigned char mode) {
    if (depth_ >= 0) {
        // The bottom entry has index 0, so with a depth of 2 the containers take indexes 1 and 2,
        // and a third one finds top_ equal to depth_ and is refused.
        if (top_ == depth_)
            return false;
    } else if (top_ + 1 == stack_capacity_) {
        int capacity = stack_capacity_ * 2;
        unsigned char* grown = static_cast<unsigned char*>(safe_malloc_atomic(capacity));
        memcpy(grown, stack_, stack_capacity_);
        if (stack_ != inline_stack_)
            GC_FREE(stack_);
        stack_ = grown;
        stack_capacity_ = capacity;
    }
    stack_[++top_] = mode;
    return true;
}

bool Json_push_reader::send(int type, const Json_event_value* value) {
    if (!callback_)
        return true;
    if (callback_(context_, type, value))
        return true;
    // A callback that returns 0 stops the reader without a syntax error, so the kind is none.
    fail(JSON_ERROR_NONE);
    return false;
}

// Sends the event of the token being collected, if any, and empties the
// buffer. Whitespace that ended a number is not part of its text.
bool Json_push_reader::emit_pending() {
    int type = pending_type_;
    if (type == PENDING_NONE)
        return true;
    pending_type_ = PENDING_NONE;
    size_t length = buffer_length_;
    // Only the length is reset; the bytes stay in the buffer and are read below, before another
    // token can overwrite them.
    buffer_length_ = 0;
    if (!callback_)
        return true;
    if (type == JSON_INTEGER || type == JSON_FLOAT)
        while (length > 0 && strchr(" \t\n\r", buffer_[length - 1]))
            --length;
    buffer_[length] = 0;
    Json_event_value value{};
    switch (type) {
    // strtoll gives the nearest 64-bit limit for a number beyond its range.
    case JSON_INTEGER: value.integer = strtoll(buffer_, nullptr, 10); break;
    case JSON_FLOAT:
        if (handle_floats_manually_) {
            value.text = buffer_;
            value.length = length;
        } else {
            value.number = strtod(buffer_, nullptr);
        }
        break;
    case JSON_STRING:
        value.text = buffer_;
        value.length = length;
        break;
    default: break;
    }
    return send(type, &value);
}

void Json_push_reader::store_utf8(uint32_t code_point) {
    // "\u0000" stands for the NUL byte itself, which utf8_encode would write
    // as "?".
    if (code_point == 0) {
        buffer_[buffer_length_++] = 0;
        return;
    }
    buffer_length_ = utf8_encode(buffer_ + buffer_length_, code_point) - buffer_;
}

// The fourth hex digit of "\uXXXX": the six stored bytes become the
// character's UTF-8 bytes; a high surrogate waits for its low half.
int Json_push_reader::decode_unicode_escape() {
    uint32_t code_point = 0;
    for (size_t index = buffer_length_ - 4; index < buffer_length_; ++index)
        code_point = code_point << 4 | static_cast<uint32_t>(hex_digit_value(static_cast<unsigned char>(buffer_[index])));
    buffer_length_ -= 6;
    bool is_high = code_point >= 0xD800 && code_point <= 0xDBFF;
    bool is_low = code_point >= 0xDC00 && code_point <= 0xDFFF;
    if (high_surrogate_) {
        if (!is_low)
            return fail(JSON_ERROR_INVALID_UNICODE_SEQUENCE);
        // Each half gives ten bits: for D83D and DE00, 0x10000 + 0xF400 + 0x200 makes 0x1F600,
        // which is stored as one character.
        store_utf8(0x10000 + ((high_surrogate_ & 0x3FFu) << 10) + (code_point & 0x3FF));
        high_surrogate_ = 0;
    } else if (is_high) {
        high_surrogate_ = static_cast<uint16_t>(code_point);
    } else if (is_low) {
        return fail(JSON_ERROR_INVALID_UNICODE_SEQUENCE);
    } else {
        store_utf8(code_point);
    }
    // While a high half waits, state 34 takes nothing but a backslash, and state 35 nothing but
    // 'u', so a string cannot end or go on with other text after it. These two bytes are stored
    // plainly, without escape_pending_, which again makes six bytes for the low half.
    state_ = high_surrogate_ ? 34 : 7;
    return 1;
}

// feed() has already stored the byte that led here, so actions for punctuation first take it back
// or clear the buffer; otherwise it would end up in a token's text. Number and keyword actions
// leave it as the first byte of their token.
int Json_push_reader::act(int number) {
    switch (number) {
    case 2:  // ':'
        take_back();
        if (top_mode() != MODE_KEY)
            return fail_in_state();
        // An object's mode alternates: MODE_KEY until the colon, MODE_OBJECT until the comma. It
        // tells a closing quote whether the string was a key or a value.
        stack_[top_] = MODE_OBJECT;
        state_ = 5;
        return 1;
    case 3:  // ','
        take_back();
        // Numbers and keywords have no end mark of their own, so they are reported by the byte
        // that follows. In "[1,2]" the comma sends 1 and the bracket sends 2.
        if (!emit_pending())
            return 0;
        if (top_mode() == MODE_ARRAY) {
            state_ = 5;
            return 1;
        }
        if (top_mode() == MODE_OBJECT) {
            stack_[top_] = MODE_KEY;
            state_ = 3;
            return 1;
        }
        return fail(JSON_ERROR_NONE);
    case 4:  // closing '"'
        take_back();
        if (top_mode() == MODE_ARRAY || top_mode() == MODE_OBJECT) {
            if (!emit_pending())
                return 0;
            state_ = 1;
            return 1;
        }
        if (top_mode() == MODE_KEY) {
            buffer_[buffer_length_] = 0;
            Json_event_value value{};
            value.text = buffer_;
            value.length = buffer_length_;
            // The value took its pointer and length beforehand, so the key can still be sent after
            // the buffer is emptied for the next token.
            clear_buffer();
            pending_type_ = PENDING_NONE;
            if (!send(JSON_KEY, &value))
                return 0;
            state_ = 4;
            return 1;
        }
        return fail_in_state();
    case 5:  // '['
        take_back();
        // The begin event goes out before the depth is checked, so a container beyond the limit is
        // still announced before the parse fails.
        if (!send(JSON_ARRAY_BEGIN, nullptr))
            return 0;
        if (!push(MODE_ARRAY))
            return fail(JSON_ERROR_NESTING_DEPTH_REACHED);
        state_ = 6;
        return 1;
    case 6:  // '{'
        take_back();
        if (!send(JSON_OBJECT_BEGIN, nullptr))
            return 0;
        if (!push(MODE_KEY))
            return fail(JSON_ERROR_NESTING_DEPTH_REACHED);
        state_ = 2;
        return 1;
    case 7:  // ']'
        take_back();
        if (top_mode() != MODE_ARRAY)
            return fail(JSON_ERROR_UNBALANCED_COLLECTION);
        // The last element must be sent before the end event, or the callback would get it after
        // its container was closed.
        if (!emit_pending() || !send(JSON_ARRAY_END, nullptr))
            return 0;
        pop();
        state_ = 1;
        return 1;
    case 8:  // '}'
        take_back();
        if (top_mode() != MODE_OBJECT)
            return fail(JSON_ERROR_UNBALANCED_COLLECTION);
        if (!emit_pending() || !send(JSON_OBJECT_END, nullptr))
            return 0;
        pop();
        state_ = 1;
        return 1;
    // An empty object is still in MODE_KEY, which action 8 refuses, so it has an action of its
    // own. After a comma in an object, state 3 has no entry for '}', and "{"a":1,}" is refused.
    case 9:  // '}' right after '{'
        clear_buffer();
        if (!send(JSON_OBJECT_END, nullptr))
            return 0;
        pop();
        state_ = 1;
        return 1;
    case 10:  // '/' opening a comment
        if (!allow_comments_)
            return fail(JSON_ERROR_NONE);
        take_back();
        if (!emit_pending())
            return 0;
        if (top_mode() == MODE_ARRAY || top_mode() == MODE_OBJECT)
            state_after_comment_ = state_ == 5 || state_ == 6 ? state_ : 1;
        else
            state_after_comment_ = state_;
        pending_type_ = PENDING_NONE;
        state_ = 30;
        in_comment_ = true;
        return 1;
    case 11:  // '/' closing a comment
        in_comment_ = false;
        state_ = state_after_comment_;
        return 1;
    case 12: pending_type_ = JSON_FALSE; state_ = 23; return 1;
    case 13: pending_type_ = JSON_TRUE; state_ = 20; return 1;
    case 14: pending_type_ = JSON_NULL; state_ = 27; return 1;
    case 15:  // exponent after integer digits
        pending_type_ = JSON_FLOAT;
        state_ = 17;
        return 1;
    case 16:  // '.'
        // The stored '.' is the last byte in the buffer here. It is replaced only when strtod will
        // read the text; a caller that handles fractions itself gets the point as written.
        if (!handle_floats_manually_)
            buffer_[buffer_length_ - 1] = decimal_point_;
        pending_type_ = JSON_FLOAT;
        state_ = 33;
        return 1;
    case 17:  // opening '"'
        clear_buffer();
        pending_type_ = JSON_STRING;
        state_ = 7;
        return 1;
    case 18: pending_type_ = JSON_INTEGER; state_ = 13; return 1;
    case 19: pending_type_ = JSON_INTEGER; state_ = 14; return 1;
    case 20: pending_type_ = JSON_INTEGER; state_ = 15; return 1;
    case 21:  // backslash in a string
        // The next byte then goes to store_escaped() instead of store(), before its transition is
        // looked up in state 8.
        escape_pending_ = true;
        state_ = 8;
        return 1;
    case 22: return decode_unicode_escape();
    default: return fail_in_state();
    }
}

int Json_push_reader::feed(int byte) {
    if (stopped_)
        return 0;
    if (byte < 0 || byte > 255)
        return fail(JSON_ERROR_INVALID_CHAR);
    current_byte_ = byte;
    int byte_class = class_of_byte(byte);
    if (byte_class == invalid_class)
        return fail_in_state();
    // Two free bytes are ensured before anything is stored: one for this byte and one for a
    // closing NUL.
    if (buffer_capacity_ < buffer_length_ + 2)
        grow_buffer(1);
    // Storing comes before the transition, because the actions work on a buffer that already holds
    // the current byte.
    if (escape_pending_) {
        if (!store_escaped())
            return 0;
    } else {
        store(byte_class);
    }
    signed char next = transitions.next[state_][byte_class];
    if (next == no_transition)
        return fail_in_state();
    if (next < action_base) {
        state_ = static_cast<unsigned char>(next);
        return 1;
    }
    return act(next - action_base);
}

// Inside a string, a run of bytes that each stay in the string state is
// stored in one go: what feeding them one by one would store.
size_t Json_push_reader::feed_text(const char* text, size_t length) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t at = 0;
    while (at < length) {
        // Only the plain string state qualifies: a quote, a backslash or a refused byte ends the
        // run and goes through feed(), which keeps the actions and errors in one place.
        if (state_ == 7 && !escape_pending_ && !stopped_) {
            size_t end = at;
            while (end < length && stays_in_string(bytes[end]))
                ++end;
            if (end > at) {
                size_t count = end - at;
                if (buffer_capacity_ < buffer_length_ + count + 2)
                    grow_buffer(count + 1);
                memcpy(buffer_ + buffer_length_, bytes + at, count);
                buffer_length_ += count;
                at = end;
                continue;
            }
        }
        // The result is the offset of the refused byte; a full length means that every byte was
        // taken, not that the document is complete, which done() decides.
        if (!feed(bytes[at]))
            return at;
        ++at;
    }
    return length;
}

int Json_push_reader::done() {
    if (stopped_)
        return 0;
    // State 0 is accepted too, so a text that is empty or holds only whitespace and comments is
    // complete without any event. Success also stops the reader: it takes no more bytes, and a
    // second call gives 0.
    if ((state_ == 0 || state_ == 1) && top_ == 0 && top_mode() == MODE_DONE) {
        pop();
        stopped_ = true;
        return 1;
    }
    return fail(JSON_ERROR_UNBALANCED_COLLECTION);
}
