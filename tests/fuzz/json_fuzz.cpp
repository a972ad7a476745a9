// libFuzzer target for the JSON push reader and the values json:parse
// builds. Each input is fed to readers of several configurations (depth,
// comments, floats as text or as doubles) whose events are checked for
// balance, byte by byte and whole, which must agree; it is parsed flat and
// as a rope of two pieces, which must agree too; then it is parsed into
// values as json:parse does, and a parsed document is written back with
// the JSON writer and read again until the text repeats itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <gc.h>

#include "classes/data/json_parse_context.h"
#include "classes/data/json_push_reader.h"
#include "classes/data/json_value_writer.h"
#include "core/exception.h"
#include "core/json_options.h"
#include "engine/request.h"

namespace {

// Counts open containers and events; any imbalance the reader lets
// through aborts.
struct Event_checker {
    int open = 0;
    long events = 0;

    static int on_event(void* context, int type, const Json_event_value* value) {
        Event_checker& checker = *static_cast<Event_checker*>(context);
        ++checker.events;
        switch (type) {
        case JSON_ARRAY_BEGIN:
        case JSON_OBJECT_BEGIN: ++checker.open; break;
        case JSON_ARRAY_END:
        case JSON_OBJECT_END:
            if (--checker.open < 0)
                abort();
            break;
        case JSON_STRING:
        case JSON_KEY:
            if (!value || !value->text || value->text[value->length] != 0)
                abort();
            break;
        default: break;
        }
        return 1;
    }
};

// Feeds the input byte by byte, or whole through feed_text; gives where
// it stopped (size when accepted), the error kind and the events seen.
struct Reader_run {
    size_t accepted;
    int error_kind;
    long events;
};

Reader_run check_reader(const uint8_t* data, size_t size, int depth, bool comments, bool manual_floats,
                        bool whole = false) {
    Event_checker checker;
    Json_reader_config config;
    Json_reader_config::init_defaults(&config);
    config.callback = Event_checker::on_event;
    config.context = &checker;
    config.depth = depth;
    config.allow_comments = comments;
    config.handle_floats_manually = manual_floats;
    Json_push_reader* reader = Json_push_reader::create(&config);
    size_t accepted = 0;
    if (whole)
        accepted = reader->feed_text(reinterpret_cast<const char*>(data), size);
    else
        while (accepted < size && reader->feed(data[accepted]))
            ++accepted;
    if (accepted == size && reader->done() && checker.open != 0)
        abort();
    Reader_run run{accepted, reader->last_error(), checker.events};
    Json_push_reader::destroy(reader);
    return run;
}

Request& fuzz_request() {
    static Request* request = new (GC_MALLOC_UNCOLLECTABLE(sizeof(Request))) Request();
    return *request;
}

// Parses as json:parse does; null when the text is refused or empty.
Value* parse(const char* text, size_t length, Json_distinct distinct) {
    Json_parse_settings settings;
    settings.depth = 64;
    settings.distinct = distinct;
    Json_parse_context context(fuzz_request(), settings, nullptr);
    try {
        Json_parse_outcome outcome = context.parse(text, length);
        return outcome.failed ? nullptr : outcome.value;
    } catch (const Exception&) {
        return nullptr;
    }
}

// The input cut in two as a rope, parsed leaf by leaf; must refuse or
// accept as the flat parse does, at the same byte.
void check_rope_parse(const char* text, size_t length) {
    if (length < 2 || memchr(text, 0, length))
        return;
    size_t half = length / 2;
    String& rope = *new String();
    rope.append_text(safe_strdup(text, half), half, L_CLEAN);
    rope.append_text(safe_strdup(text + half, length - half), length - half, L_CLEAN);
    Json_parse_settings settings;
    settings.depth = 64;
    settings.distinct = JSON_DISTINCT_ALL;
    Json_parse_context flat_context(fuzz_request(), settings, nullptr);
    Json_parse_context rope_context(fuzz_request(), settings, nullptr);
    Json_parse_outcome flat, pieces;
    try {
        flat = flat_context.parse(text, length);
        pieces = rope_context.parse_rope(rope.body(), rope.byte_length());
    } catch (const Exception&) {
        return;
    }
    if (flat.failed != pieces.failed || flat.error_kind != pieces.error_kind || flat.offset != pieces.offset)
        abort();
}

const char* written(Value& value, size_t& length) {
    Json_options options;
    options.request = &fuzz_request();
    String::Chars flat = json_text(value, options);
    length = flat.length();
    return flat.flatten();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GC_INIT();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader_run by_byte = check_reader(data, size, 127, true, true);
    Reader_run whole = check_reader(data, size, 127, true, true, true);
    if (by_byte.accepted != whole.accepted || by_byte.error_kind != whole.error_kind ||
        by_byte.events != whole.events)
        abort();
    check_reader(data, size, 2, false, false);
    check_reader(data, size, -1, true, false);
    check_reader(data, size, 0, false, true);

    check_rope_parse(reinterpret_cast<const char*>(data), size);
    Value* value = parse(reinterpret_cast<const char*>(data), size, JSON_DISTINCT_ALL);
    if (!value)
        return 0;
    // Doubles are written with six significant digits, integral ones as
    // digits, which come back as 32-bit ints: by the fourth writing the
    // text must repeat itself.
    size_t length;
    const char* text = written(*value, length);
    for (int round = 0; round < 4; ++round) {
        Value* again = parse(text, length, JSON_DISTINCT_ERROR);
        if (!again)
            abort();
        size_t again_length;
        const char* text_again = written(*again, again_length);
        if (round == 3 && (again_length != length || memcmp(text, text_again, length) != 0))
            abort();
        text = text_again;
        length = again_length;
    }
    return 0;
}
