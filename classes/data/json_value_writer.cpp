// The value writer and the hash writer of json:string, over an output that
// escapes pieces as they come.
#include "classes/data/json_value_writer.h"

#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "core/exception.h"
#include "core/vstring.h"
#include "engine/junction.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/request.h"

namespace {

const int indent_cache_size = 100;
// The 100th nested non-empty hash is refused.
const int json_nesting_limit = 99;

// Whether any character of text has a language that collapses whitespace:
// escaping such text depends on what was written before it.
bool collapses_whitespace(const String& text) {
    const String::Langs& langs = text.langs();
    if (!langs.is_rope())
        return has_optimize_bit(langs.letter());
    return langs.for_each_run(text.byte_length(),
                              [](char letter, size_t, void*) { return has_optimize_bit(Language(letter)) ? 1 : 0; },
                              nullptr) != 0;
}

// The escaped text being built: flat escaped bytes, and before them, once a
// piece had to keep its languages, the text so far as a String.
class Json_output {
public:
    explicit Json_output(const Charset_context* charsets) : charsets_(charsets) {}
    Json_output(const Json_output&) = delete;
    Json_output& operator=(const Json_output&) = delete;

    void append(const char* bytes, size_t length) {
        if (length_ + length >= capacity_)
            grow(length);
        memcpy(buffer_ + length_, bytes, length);
        length_ += length;
    }
    void append(const char* text) { append(text, strlen(text)); }

    // A piece with its languages, escaped as the json language escapes it.
    void append_piece(const String& piece) {
        if (piece.is_empty())
            return;
        const String::Langs& langs = piece.langs();
        // Clean and as-is text is written as it is (numbers, literals).
        if (!langs.is_rope() && (langs.letter() == L_CLEAN || langs.letter() == L_AS_IS)) {
            append_chars(piece.chars());
            return;
        }
        if (collapses_whitespace(piece)) {
            keep_piece(piece);
            return;
        }
        append_chars(String::untaint(piece, L_JSON, nullptr, charsets_));
    }

    // Text in the json language, whatever its own languages (a key, a
    // string's text). The escaped forms of short flat texts are remembered
    // with a copy of the text, so that memory given back and reused for
    // other text is never taken for the text it held.
    void append_json(CORD text) {
        if (!text)
            return;
        size_t length = CORD_is_flat(text) ? strnlen(text, cached_text_length + 1) : cached_text_length + 1;
        if (length > cached_text_length) {
            append_chars(escaped(text));
            return;
        }
        Text_entry& entry = texts_[(reinterpret_cast<uintptr_t>(text) >> 4) % text_cache_size];
        if (entry.text != text || entry.text_length != length || memcmp(entry.copy, text, length) != 0) {
            String::Chars made = escaped(text);
            entry.text = text;
            entry.text_length = length;
            memcpy(entry.copy, text, length);
            entry.escaped_length = made.length();
            entry.escaped = made.flatten();
        }
        append(entry.escaped, entry.escaped_length);
    }

    String::Chars finish() {
        if (!kept_)
            return length_ ? String::Chars(terminated(), length_) : String::Chars();
        flush();
        return String::untaint(*kept_, L_JSON, nullptr, charsets_);
    }

private:
    static const size_t text_cache_size = 509;
    static const size_t cached_text_length = 40;
    struct Text_entry {
        CORD text;
        size_t text_length;
        char copy[cached_text_length];
        const char* escaped;
        size_t escaped_length;
    };

    const Charset_context* charsets_;
    char* buffer_ = nullptr;
    size_t length_ = 0;
    size_t capacity_ = 0;
    String* kept_ = nullptr;
    Text_entry texts_[text_cache_size] = {};

    String::Chars escaped(CORD text) {
        return String::escape_forced(String(String::Chars(text), L_JSON), L_JSON, nullptr, charsets_);
    }

    void grow(size_t more) {
        size_t capacity = capacity_ ? capacity_ : 4096;
        while (capacity <= length_ + more)
            capacity *= 2;
        buffer_ = static_cast<char*>(safe_realloc(buffer_, capacity));
        capacity_ = capacity;
    }
    const char* terminated() {
        if (length_ == capacity_)
            grow(1);
        buffer_[length_] = 0;
        return buffer_;
    }
    void append_chars(const String::Chars& chars) {
        CORD body = chars.body();
        size_t length = chars.length();
        if (!length)
            return;
        if (length_ + length >= capacity_)
            grow(length);
        if (CORD_is_flat(body))
            memcpy(buffer_ + length_, body, length);
        else
            CORD_fill_buf(body, 0, length, buffer_ + length_);
        length_ += length;
    }
    // The escaped bytes so far go into the kept text as one as-is run (the
    // final escaping leaves them as they are).
    void flush() {
        if (!kept_)
            kept_ = new String();
        if (length_)
            kept_->append_text(terminated(), length_, L_AS_IS);
        buffer_ = nullptr;
        length_ = capacity_ = 0;
    }
    void keep_piece(const String& piece) {
        flush();
        piece.append_into(*kept_, keep_appended);
    }
};

struct Writer {
    Json_options& options;
    Json_output& output;
    Request& request;

    void write_value(Value& value, CORD key);
    void write_hash(const HashStringValue& hash);
    const String& serialised_text(Junction& serialiser, Value& value, CORD key);
};

// The serialiser registered for the value's type, null when none.
Junction* serialiser_for(Value& value, const Json_options& options) {
    if (!options.serialisers)
        return nullptr;
    Value* method = options.serialisers->get(String::Chars(value.type_name(), 0));
    return method ? method->to_junction() : nullptr;
}

// Calls the serialiser method with the key, the value and the options
// value; its outcome's text, with its own languages, is the JSON.
const String& Writer::serialised_text(Junction& serialiser, Value& value, CORD key) {
    Method& method = const_cast<Method&>(*serialiser.method());
    VMethodFrame frame(method, request.method_frame(), *serialiser.self());
    const String& key_text = *new String(String::Chars(key), L_JSON);
    Value* parameters[3] = {new VString(key_text), &value,
                            options.options_value ? options.options_value : &shared_vvoid()};
    frame.bind_params(parameters, 3);
    request.call_in_frame(frame);
    return frame.outcome().text_or_throw();
}

void Writer::write_value(Value& value, CORD key) {
    if (Junction* serialiser = serialiser_for(value, options)) {
        output.append_piece(serialised_text(*serialiser, value, key));
        return;
    }
    // A plain string, the commonest value, is written as its to_json would
    // be, a quote, its text in the json language and a quote, without
    // building that text first.
    if (typeid(value) == typeid(VString)) {
        output.append("\"", 1);
        output.append_json(static_cast<VString&>(value).string().body());
        output.append("\"", 1);
        return;
    }
    if (HashStringValue* hash = value.to_hash()) {
        write_hash(*hash);
        return;
    }
    output.append_piece(value.to_json(options));
}

// The counter of non-empty hashes being written is raised for this one; at
// the 100th nested one it starts again from 0 and the call fails.
int enter_json_nesting(Request& request) {
    int nesting = request.json_nesting();
    request.set_json_nesting(nesting + 1);
    if (nesting == json_nesting_limit) {
        request.set_json_nesting(0);
        throw Exception("zorvel.runtime", nullptr, "call canceled - endless json recursion detected");
    }
    return nesting;
}

void leave_json_nesting(Request& request) {
    if (request.json_nesting() > 0)
        request.set_json_nesting(request.json_nesting() - 1);
}

void Writer::write_hash(const HashStringValue& hash) {
    if (hash.count() == 0) {
        output.append("{}", 2);
        return;
    }
    int nesting = enter_json_nesting(request);
    output.append("{\n", 2);
    const char* member_indent = nullptr;
    size_t indent_length = 0;
    if (options.indent) {
        member_indent = json_indent_text(nesting + 1);
        indent_length = static_cast<size_t>(nesting + 1);
        options.indent = member_indent;
    }
    for (const HashStringValue::Pair* pair = hash.first(); pair; pair = pair->next) {
        if (pair != hash.first())
            output.append(",\n", 2);
        if (member_indent)
            output.append(member_indent, indent_length);
        output.append("\"", 1);
        output.append_json(pair->key);
        output.append("\":", 2);
        write_value(*pair->value, pair->key);
    }
    output.append("\n", 1);
    if (member_indent) {
        options.indent = json_indent_text(nesting);
        output.append(options.indent, static_cast<size_t>(nesting));
    }
    output.append("}", 1);
    leave_json_nesting(request);
}

}  // namespace

const char* json_indent_text(int n) {
    static const char* texts[indent_cache_size];
    if (!texts[n]) {
        char* text = static_cast<char*>(GC_MALLOC_ATOMIC_UNCOLLECTABLE(static_cast<size_t>(n) + 1));
        if (!text)
            report_out_of_memory("allocate clean", static_cast<size_t>(n) + 1);
        memset(text, '\t', static_cast<size_t>(n));
        text[n] = 0;
        texts[n] = text;
    }
    return texts[n];
}

String::Chars json_text(Value& value, Json_options& options) {
    Json_output output(options.request ? &options.request->charsets() : nullptr);
    Writer writer{options, output, *options.request};
    writer.write_value(value, nullptr);
    return output.finish();
}
