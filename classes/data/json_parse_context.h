// Json_parse_context: what json:parse makes of the JSON push reader's
// events. Objects and arrays become hashes (array elements keyed "0", "1",
// ...), strings and keys tainted strings in the source charset, integers
// ints (their low 32 bits), fractions doubles or their text, null a void and
// true and false the shared bools. An object method, when given, is called
// for every completed object and its outcome takes the object's place.
#ifndef ZORVEL_CLASSES_DATA_JSON_PARSE_CONTEXT_H
#define ZORVEL_CLASSES_DATA_JSON_PARSE_CONTEXT_H

#include "classes/data/json_push_reader.h"
#include "core/value.h"

class Charset;
class Junction;
class Request;
class VHash;

// What a repeated key in one object does.
enum Json_distinct { JSON_DISTINCT_ERROR = 0, JSON_DISTINCT_FIRST = 1, JSON_DISTINCT_LAST = 2, JSON_DISTINCT_ALL = 3 };

// The settings of one parse, from the options of json:parse.
struct Json_parse_settings {
    // Most containers open at once: 0 means 1, negative no limit.
    int depth = 19;
    // Numbers with a fraction or exponent become doubles, else strings.
    bool double_numbers = true;
    Json_distinct distinct = JSON_DISTINCT_ERROR;
    // A method junction of two parameters, or null.
    Junction* object_method = nullptr;
};

// The result of a parse: the value, or null for an empty document; on a
// syntax error the reader's error kind and the offset of the refused byte
// (at_end for a refusal when the text ended).
struct Json_parse_outcome {
    Value* value;
    bool failed;
    int error_kind;
    size_t offset;
    bool at_end;
};

class Json_parse_context {
public:
    // source: the request's source charset when it is not UTF-8, else null.
    Json_parse_context(Request& request, const Json_parse_settings& settings, const Charset* source);

    // Feeds the UTF-8 text of length bytes to a reader and gives the
    // result or the syntax error. Errors of building values (a duplicate
    // key, a locked container, a failing object method) are raised.
    Json_parse_outcome parse(const char* text, size_t length);
    // The same for the text of a rope of length bytes, read where it lies.
    Json_parse_outcome parse_rope(CORD text, size_t length);

    // The reader's callback.
    static int on_event(void* context, int type, const Json_event_value* value);

private:
    // A stack in the collected heap: 4 entries at first, doubled when full.
    template <typename T> struct Stack {
        T* items = nullptr;
        size_t count = 0;
        size_t capacity = 0;

        void push(T item) {
            if (count == capacity) {
                capacity = capacity ? capacity * 2 : 4;
                items = static_cast<T*>(safe_realloc(items, capacity * sizeof(T)));
            }
            items[count++] = item;
        }
        T pop() { return items[--count]; }
        T top() const { return items[count - 1]; }
    };

    // The open containers, and the keys of objects that wait for the
    // object method.
    Stack<VHash*> values_;
    Stack<const String*> keys_;
    const String* current_key_ = nullptr;
    Value* result_ = nullptr;
    Junction* object_method_;
    Request& request_;
    const Charset* charset_;
    // Short texts made before, by their bytes: keys and string values
    // repeat in most documents, and a key made once keeps its hash.
    static const size_t text_cache_size = 1024;
    static const size_t cached_text_length = 48;
    const String* text_cache_[text_cache_size] = {};
    bool double_numbers_;
    Json_distinct distinct_;
    int depth_;

    Json_push_reader* new_reader();
    Json_parse_outcome finish(Json_push_reader& reader, size_t accepted, size_t length);
    void handle(int type, const Json_event_value* value);
    // The text as a tainted String in the source charset.
    const String& tainted_text(const char* text, size_t length);
    void begin_container();
    void end_container(bool object);
    void add(Value& value);
    Value& call_object_method(const String* key, VHash& object);
};

#endif
