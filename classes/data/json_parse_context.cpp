// Building script values from the events of the JSON push reader.
#include "classes/data/json_parse_context.h"

#include <cstdio>
#include <cstring>

#include "core/charset.h"
#include "core/exception.h"
#include "core/number_text.h"
#include "core/vbool.h"
#include "core/vdouble.h"
#include "core/vhash.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/junction.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/request.h"

namespace {

// Destroys the reader when the parse ends, also by an exception.
class Reader_scope {
public:
    explicit Reader_scope(Json_push_reader* reader) : reader_(reader) {}
    ~Reader_scope() { Json_push_reader::destroy(reader_); }
    // A copy would destroy the same reader a second time, so the scope cannot be copied or
    // assigned.
    Reader_scope(const Reader_scope&) = delete;
    Reader_scope& operator=(const Reader_scope&) = delete;

private:
    Json_push_reader* reader_;
};

// "key_N" for the smallest N from 2 up that the hash does not use yet.
String::Chars unused_suffixed_key(const HashStringValue& hash, const String& key) {
    const char* base = key.flatten();
    size_t base_length = key.byte_length();
    // The sixteen spare bytes hold the underscore, up to ten digits of a 32-bit suffix and the
    // closing NUL.
    char* buffer = safe_malloc_text(base_length + 16);
    for (unsigned suffix = 2;; ++suffix) {
        int length = snprintf(buffer, base_length + 16, "%s_%u", base, suffix);
        String::Chars candidate(buffer, static_cast<size_t>(length));
        // Names already in the hash are passed over wherever they came from: three keys "a" end as
        // a, a_2 and a_3, while a literal "a_2" that follows two keys "a" becomes a_2_2.
        if (!hash.get(candidate))
            return String::Chars(safe_strdup(buffer, static_cast<size_t>(length)), static_cast<size_t>(length));
    }
}

// The key of an array element: its index as decimal text; the first ones
// are made once for the process, with their hashes.
String::Chars index_key(int index) {
    static const int cached_count = 4096;
    static String::Chars cached[cached_count];
    if (index >= cached_count)
        return String::Chars::from_int(index);
    String::Chars& key = cached[index];
    // An empty slot means "not made yet", which works because the decimal text of an index is
    // never empty.
    if (key.is_empty()) {
        key = String::Chars::from_int(index);
        key.hash();
    }
    return key;
}

}  // namespace

Json_parse_context::Json_parse_context(Request& request, const Json_parse_settings& settings, const Charset* source)
    : object_method_(settings.object_method),
      request_(request),
      charset_(source),
      double_numbers_(settings.double_numbers),
      distinct_(settings.distinct),
      depth_(settings.depth) {}

Json_push_reader* Json_parse_context::new_reader() {
    Json_reader_config config;
    Json_reader_config::init_defaults(&config);
    config.callback = on_event;
    // The reader keeps this bare pointer for its callback, so the context must outlive the reader.
    // The config itself may be a local, since create() copies its fields.
    config.context = this;
    config.depth = depth_;
    config.allow_comments = 1;
    // Fractions then arrive as text with the point as written, so that handle() can either convert
    // them or keep them as strings.
    config.handle_floats_manually = 1;
    return Json_push_reader::create(&config);
}

Json_parse_outcome Json_parse_context::finish(Json_push_reader& reader, size_t accepted, size_t length) {
    // The refused byte is looked for first: done() fails on a stopped reader too, and the error
    // would be reported at the end of the text instead of at its offset.
    if (accepted < length)
        return {nullptr, true, reader.last_error(), accepted, false};
    // done() may itself set the error kind, when the text ends inside a token or an open
    // container, so last_error() is read after it.
    if (!reader.done())
        return {nullptr, true, reader.last_error(), length, true};
    return {result_, false, 0, 0, false};
}

Json_parse_outcome Json_parse_context::parse(const char* text, size_t length) {
    Json_push_reader* reader = new_reader();
    Reader_scope scope(reader);
    return finish(*reader, reader->feed_text(text, length), length);
}

namespace {

// A rope fed to a reader piece by piece; stops at the first refused byte.
struct Rope_feed {
    Json_push_reader* reader;
    size_t accepted;
};

int feed_rope_char(char c, void* data) {
    Rope_feed& feed = *static_cast<Rope_feed*>(data);
    // feed() refuses negative numbers, which a signed char gives for bytes from 128 up; hence the
    // cast.
    if (!feed.reader->feed(static_cast<unsigned char>(c)))
        return 1;
    ++feed.accepted;
    return 0;
}

// A leaf may end in the middle of a token or an escape, as the reader keeps its state between
// calls. The counts of the leaves add up, so that accepted is an offset in the whole rope. A
// nonzero result ends the walk.
int feed_rope_leaf(const char* text, void* data) {
    Rope_feed& feed = *static_cast<Rope_feed*>(data);
    size_t length = strlen(text);
    size_t accepted = feed.reader->feed_text(text, length);
    feed.accepted += accepted;
    return accepted < length ? 1 : 0;
}

}  // namespace

Json_parse_outcome Json_parse_context::parse_rope(CORD text, size_t length) {
    Json_push_reader* reader = new_reader();
    Reader_scope scope(reader);
    Rope_feed feed{reader, 0};
    if (length)
        CORD_iter5(text, 0, feed_rope_char, feed_rope_leaf, &feed);
    return finish(*reader, feed.accepted, length);
}

// The result is always 1, so the reader is never stopped by its callback; errors of building
// values leave as exceptions through the reader's calls instead.
int Json_parse_context::on_event(void* context, int type, const Json_event_value* value) {
    static_cast<Json_parse_context*>(context)->handle(type, value);
    return 1;
}

const String& Json_parse_context::tainted_text(const char* text, size_t length) {
    if (length == 0)
        return *new String();
    if (charset_) {
        Text_buffer converted = charset_->transcodeFromUTF8(text, length);
        return *new String(converted.text, converted.length, L_TAINTED);
    }
    // The text lies in the reader's buffer, which the next token overwrites, so a String made from
    // it needs its own copy.
    if (length > cached_text_length)
        return *new String(safe_strdup(text, length), length, L_TAINTED);
    uint32_t hash = 2166136261u;
    for (size_t index = 0; index < length; ++index)
        hash = (hash ^ static_cast<unsigned char>(text[index])) * 16777619u;
    // Each hash value has one slot, and a later text of the same slot replaces the earlier one.
    // Length and bytes are compared, so a collision costs only a new String.
    const String*& cached = text_cache_[hash % text_cache_size];
    if (cached && cached->byte_length() == length && memcmp(cached->body(), text, length) == 0)
        return *cached;
    const String& made = *new String(safe_strdup(text, length), length, L_TAINTED);
    // A text holding a NUL is cut there and would not match its own bytes.
    if (made.byte_length() == length)
        cached = &made;
    return made;
}

void Json_parse_context::handle(int type, const Json_event_value* value) {
    switch (type) {
    case JSON_ARRAY_BEGIN:
    case JSON_OBJECT_BEGIN:
        // With an object method the hash is not put into its parent yet, because the method's
        // outcome will take its place. Its key waits in keys_; it is null for the outermost object
        // and for array elements.
        if (type == JSON_OBJECT_BEGIN && object_method_) {
            keys_.push(current_key_);
            current_key_ = nullptr;
            values_.push(new VHash());
            return;
        }
        begin_container();
        return;
    case JSON_ARRAY_END: end_container(false); return;
    case JSON_OBJECT_END: end_container(true); return;
    case JSON_KEY: current_key_ = &tainted_text(value->text, value->length); return;
    case JSON_STRING: add(*new VString(tainted_text(value->text, value->length))); return;
    // Larger numbers wrap: 4294967297 becomes 1 and 2147483648 becomes -2147483648.
    case JSON_INTEGER: add(*new VInt(static_cast<int32_t>(static_cast<uint64_t>(value->integer)))); return;
    case JSON_FLOAT:
        if (double_numbers_)
            add(*new VDouble(text_to_double(value->text, nullptr)));
        else
            add(*new VString(tainted_text(value->text, value->length)));
        return;
    case JSON_NULL: add(*new VVoid()); return;
    case JSON_TRUE: add(VBool::get(true)); return;
    case JSON_FALSE: add(VBool::get(false)); return;
    default: return;
    }
}

void Json_parse_context::begin_container() {
    VHash& container = *new VHash();
    // The parent must still be on top here, as add() stores into the top container; this also uses
    // up the pending key. A repeated key under JSON_DISTINCT_FIRST leaves the new container out of
    // its parent, but it is still pushed and filled.
    if (values_.count)
        add(container);
    values_.push(&container);
}

void Json_parse_context::end_container(bool object) {
    VHash* container = values_.pop();
    if (!(object && object_method_)) {
        // Every closing container overwrites the result, and the outermost one closes last, so its
        // value remains.
        result_ = container;
        return;
    }
    const String* key = keys_.pop();
    // Inner objects close first, so the method sees an object whose nested objects have already
    // been replaced by their outcomes.
    Value& outcome = call_object_method(key, *container);
    result_ = &outcome;
    if (values_.count) {
        current_key_ = key;
        add(outcome);
    }
}

Value& Json_parse_context::call_object_method(const String* key, VHash& object) {
    Method& method = const_cast<Method&>(*object_method_->method());
    VMethodFrame frame(method, request_.method_frame(), *object_method_->self());
    Value* parameters[2] = {new VString(key ? *key : *new String()), &object};
    frame.bind_params(parameters, 2);
    request_.call_in_frame(frame);
    return frame.outcome().as_value();
}

void Json_parse_context::add(Value& value) {
    HashStringValue& container = values_.top()->modifiable_hash();
    const String* key = current_key_;
    // The key serves one value only. Left in place, it would also name the first element of an
    // array that is its value; a null key is what marks an array element.
    current_key_ = nullptr;
    if (!key) {
        container.put(index_key(container.count()), &value);
        return;
    }
    // A repeated key's last value replaces the earlier one in place.
    if (distinct_ == JSON_DISTINCT_LAST) {
        container.put(key->chars(), &value);
        return;
    }
    // Otherwise a new key is stored and a repeated one keeps its value.
    if (!container.put_if_absent(key->chars(), &value))
        return;
    switch (distinct_) {
    case JSON_DISTINCT_ERROR: throw Exception("zorvel.runtime", key, "duplicate key");
    case JSON_DISTINCT_FIRST:
    case JSON_DISTINCT_LAST: return;
    case JSON_DISTINCT_ALL: container.put(unused_suffixed_key(container, *key), &value); return;
    }
}
