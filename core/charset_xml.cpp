// The bridge between loaded charsets and libxml2: ten converter slots whose
// input and output functions libxml2 calls to read and write documents in a
// loaded charset, and the conversions to and from UTF-8 that the XML code
// runs through a charset's handler.
//
// libxml2 calls the converters without any data of ours, so each slot has
// its own pair of functions (one template instance per slot) reading the
// tables bound to that slot. Slots are taken in order and never given back.
#include "core/charset.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <libxml/xmlmemory.h>

#include "core/exception.h"

namespace {

const int slot_count = 10;

// The tables each slot converts with (static storage, so the collector sees
// them); null while the slot is free.
const Charset_tables* slot_tables[slot_count];
int slots_taken = 0;

// libxml2's calling convention: *outlen is the room at out and *inlen the
// bytes at in; both are set to what was written and consumed, and the answer
// is 0. A null input is a flush, which has nothing to write for a charset
// without shift states.
template <typename Convert>
int call_converter(Convert convert, const Charset_tables* tables, unsigned char* out, int* outlen,
                   const unsigned char* in, int* inlen) {
    if (!in || !out || !outlen || !inlen || *outlen < 0 || *inlen < 0) {
        if (outlen)
            *outlen = 0;
        if (inlen)
            *inlen = 0;
        return 0;
    }
    size_t consumed = 0;
    size_t written = convert(*tables, in, static_cast<size_t>(*inlen), reinterpret_cast<char*>(out),
                             static_cast<size_t>(*outlen), &consumed);
    *outlen = static_cast<int>(written);
    *inlen = static_cast<int>(consumed);
    return 0;
}

// This charset to UTF-8.
template <int Slot> int charset_to_utf8_converter(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    return call_converter(charset_to_utf8_convert, slot_tables[Slot], out, outlen, in, inlen);
}

// UTF-8 to this charset.
template <int Slot>
int charset_from_utf8_converter(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    return call_converter(charset_from_utf8_convert, slot_tables[Slot], out, outlen, in, inlen);
}

struct Converter_pair {
    xmlCharEncodingInputFunc input;
    xmlCharEncodingOutputFunc output;
};

const Converter_pair converter_pairs[slot_count] = {
    {charset_to_utf8_converter<0>, charset_from_utf8_converter<0>},
    {charset_to_utf8_converter<1>, charset_from_utf8_converter<1>},
    {charset_to_utf8_converter<2>, charset_from_utf8_converter<2>},
    {charset_to_utf8_converter<3>, charset_from_utf8_converter<3>},
    {charset_to_utf8_converter<4>, charset_from_utf8_converter<4>},
    {charset_to_utf8_converter<5>, charset_from_utf8_converter<5>},
    {charset_to_utf8_converter<6>, charset_from_utf8_converter<6>},
    {charset_to_utf8_converter<7>, charset_from_utf8_converter<7>},
    {charset_to_utf8_converter<8>, charset_from_utf8_converter<8>},
    {charset_to_utf8_converter<9>, charset_from_utf8_converter<9>},
};

// A handler function of libxml2: an input or an output converter.
typedef int (*Handler_function)(unsigned char* out, int* outlen, const unsigned char* in, int* inlen);

// Runs a handler function over the whole input into output (room for
// capacity bytes), in calls of at most INT_MAX bytes either way, until the
// input is used up or a call makes no progress (a character cut off at the
// end). Returns the bytes written; a negative answer is returned in *failure.
size_t run_handler_function(Handler_function function, const char* input, size_t length, char* output,
                            size_t capacity, int* failure) {
    size_t read = 0;
    size_t written = 0;
    *failure = 0;
    while (read < length) {
        int in_length = static_cast<int>(std::min<size_t>(length - read, INT_MAX / 8));
        int out_length = static_cast<int>(std::min<size_t>(capacity - written, INT_MAX));
        int answer = function(reinterpret_cast<unsigned char*>(output + written), &out_length,
                              reinterpret_cast<const unsigned char*>(input + read), &in_length);
        if (answer < 0) {
            *failure = answer;
            return written;
        }
        if (in_length <= 0 && out_length <= 0)
            break;
        read += static_cast<size_t>(std::max(in_length, 0));
        written += static_cast<size_t>(std::max(out_length, 0));
    }
    return written;
}

[[noreturn]] void fail_unsupported(const String::Chars& name) {
    throw Exception("zorvel.runtime", new String(name, L_TAINTED), "unsupported encoding");
}

}  // namespace

// The handler belongs to libxml2 once registered (its clean-up frees it with
// xmlFree), so it and its name come from libxml2's allocator.
void Charset::register_xml_handler() {
    if (slots_taken == slot_count)
        throw Exception(nullptr, nullptr, "already allocated %d handlers, no space for new encoding '%s'", slot_count,
                        name_cstr_);
    int slot = slots_taken++;
    slot_tables[slot] = tables_;
    xmlCharEncodingHandler* handler = static_cast<xmlCharEncodingHandler*>(xmlMalloc(sizeof(xmlCharEncodingHandler)));
    if (!handler)
        report_out_of_memory("allocate XML compsite memory", sizeof(xmlCharEncodingHandler));
    memset(handler, 0, sizeof(xmlCharEncodingHandler));
    handler->name = xmlMemStrdup(name_cstr_);
    if (!handler->name)
        report_out_of_memory("duplicate XML string", strlen(name_cstr_) + 1);
    handler->input = converter_pairs[slot].input;
    handler->output = converter_pairs[slot].output;
    xmlRegisterCharEncodingHandler(handler);
}

const char* Charset::transcode_buf(const char* buffer, size_t length, size_t* result_length) const {
    if (!xml_handler_)
        fail_unsupported(name_);
    size_t size = 6 * length + 1;
    char* output = static_cast<char*>(xmlMalloc(size));
    if (!output)
        report_out_of_memory("allocate XML atomic memory", size);
    size_t written = length;
    if (xml_handler_->input) {
        int failure = 0;
        written = run_handler_function(xml_handler_->input, buffer, length, output, size - 1, &failure);
        if (failure < 0)
            throw Exception(nullptr, nullptr, "transcode_buf failed (%d)", failure);
    } else if (length) {
        memcpy(output, buffer, length);
    }
    output[written] = 0;
    if (result_length)
        *result_length = written;
    return output;
}

Text_buffer Charset::transcode_cstr(const char* utf8_text) const {
    if (!xml_handler_)
        fail_unsupported(name_);
    if (!utf8_text)
        return Text_buffer{"", 0};
    size_t length = strlen(utf8_text);
    size_t size = 6 * length + 1;
    char* output = safe_malloc_text(size);
    size_t written = length;
    if (xml_handler_->output) {
        int failure = 0;
        written = run_handler_function(xml_handler_->output, utf8_text, length, output, size - 1, &failure);
        if (failure < 0)
            throw Exception(nullptr, nullptr, "transcode_cstr failed (%d)", failure);
    } else {
        memcpy(output, utf8_text, length);
    }
    output[written] = 0;
    return Text_buffer{output, written};
}

String& Charset::transcode_from_xml(const char* utf8_text) const {
    Text_buffer result = transcode_cstr(utf8_text);
    if (!result.length)
        return *new String();
    return *new String(result.text, result.length, L_TAINTED);
}
