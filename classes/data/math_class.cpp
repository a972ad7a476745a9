// The math class: functions of numbers, random numbers, UUIDs, digests,
// crypt and base conversion. Text parameters are taken as their raw
// flattened bytes, without escaping or charset conversion; digests stop at
// the first NUL byte.
#include "classes/data/math_class.h"

#include <crypt.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "classes/data/md5.h"
#include "classes/data/password_hash.h"
#include "classes/data/sha1.h"
#include "core/cord/cord.h"
#include "core/crc32.h"
#include "core/exception.h"
#include "core/random.h"
#include "core/text_format.h"
#include "core/vdouble.h"
#include "core/vint.h"
#include "engine/builtin_classes.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

// Shared by degrees_of and radians_of, so the two conversions undo each other up to rounding. A
// change in its digits shows in the results of both.
const double pi_as_written = 3.14159265358979;
// The largest uint32_t value, in two roles: the highest top math_random accepts, and the divisor
// that scales a random word to a fraction from 0 to 1.
const double max_random_top = 4294967295.0;

double number_parameter(Request& request, Call_params& params, int index) {
    return params.as_expression(request, index, "parameter must be expression").to_double();
}

// The flat text is one contiguous C string, which the callers need for strlen, strncmp, strtoll
// and crypt_r.
const char* text_parameter(Call_params& params, int index, const char* message) {
    return params.as_string(index, message).flatten();
}

// The result is a double even when its value is whole, as after round or floor.
void write_number(Request& request, double number) { request.write_result(*new VDouble(number)); }

// A text result: a new clean String, appended keeping its language.
void write_text(Request& request, const char* text, size_t length) {
    // The text is copied because callers pass stack buffers (hex, text, buffer) that are gone once
    // the handler returns. The length is passed along, so the source needs no NUL.
    request.write_context()->append_string(*new String(safe_strdup(text, length), length, L_CLEAN), keep_appended);
}

// NaN fails both comparisons and gives 0.
double sign_of(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }
// The fraction keeps the sign of x: -2.75 gives -0.75. An infinite x gives NaN, being infinity
// minus infinity.
double frac_of(double x) { return x - std::trunc(x); }
double degrees_of(double x) { return x / pi_as_written * 180; }
double radians_of(double x) { return x / 180 * pi_as_written; }

// The function is a template argument, so each instance is an ordinary function with the handler
// signature and can stand in the constructor's table.
template <double (*function)(double)>
void math_function(Request& request, Call_params& params) {
    write_number(request, function(number_parameter(request, params, 0)));
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double round_half_away(double x) { return std::round(x); }
// Goes towards minus infinity, so -2.5 gives -3, where trunc_of gives -2.
double floor_of(double x) { return std::floor(x); }
double ceiling_of(double x) { return std::ceil(x); }
double trunc_of(double x) { return std::trunc(x); }
double abs_of(double x) { return std::fabs(x); }
double exp_of(double x) { return std::exp(x); }
// Arguments outside the domain raise no script error here: 0 gives minus infinity and a negative x
// gives NaN. In the same way asin_of, acos_of and sqrt_of give NaN outside their domains.
double log_of(double x) { return std::log(x); }
double log10_of(double x) { return std::log10(x); }
double sin_of(double x) { return std::sin(x); }
double asin_of(double x) { return std::asin(x); }
double cos_of(double x) { return std::cos(x); }
double acos_of(double x) { return std::acos(x); }
double tan_of(double x) { return std::tan(x); }
double atan_of(double x) { return std::atan(x); }
double sqrt_of(double x) { return std::sqrt(x); }

// The parameters are evaluated in separate statements, which fixes their order, x before y; as
// arguments of one call their order would be unspecified. A negative x with a fractional y gives
// NaN.
void math_pow(Request& request, Call_params& params) {
    double x = number_parameter(request, params, 0);
    double y = number_parameter(request, params, 1);
    write_number(request, std::pow(x, y));
}

uint32_t random_word() {
    uint32_t word;
    zv_random_bytes(&word, sizeof word);
    return word;
}

void math_random(Request& request, Call_params& params) {
    double top = params.as_expression(request, 0, "range must be expression").to_double();
    // The upper bound also keeps the cast below defined: converting a double too large for
    // uint32_t is undefined behaviour.
    if (top <= 0 || top > max_random_top)
        throw Exception("zorvel.runtime", nullptr, "top(%g) must be [1..%u]", top, 4294967295u);
    // A top that is not a number passes the test above; it counts as 0.
    uint32_t range = std::isnan(top) ? 0 : static_cast<uint32_t>(top);
    // The double divisor makes the whole calculation floating-point, so multiplying by range
    // cannot wrap at 32 bits. With range 6 and the word 3000000000 the product is about 4.19,
    // which gives 4.
    double result = std::trunc(random_word() / max_random_top * range);
    // Results beyond the 32-bit int are given exactly, as doubles.
    if (result > INT_MAX)
        request.write_result(*new VDouble(result));
    else
        request.write_result(*new VInt(static_cast<int>(result)));
}

// Feeds a text's bytes to a digest piece by piece, so that a long rope is
// never copied into one flat buffer. Pieces end at their NUL, and a text
// body holds none, so the digest stops at the first NUL as it must.
class Text_feed {
public:
    // One shape for all digests: the state travels as void*, and each caller passes a lambda
    // without captures, which converts to this pointer and casts the state back to its type.
    typedef void (*Update)(void* digest, const char* data, size_t length);

    Text_feed(Update update, void* digest) : update_(update), digest_(digest), buffered_(0) {}

    // The iteration hands flat pieces to feed_piece and other characters to feed_char. The last
    // flush is needed because up to 4095 gathered characters may still be waiting. An empty text
    // leads to no update at all.
    void feed(const String& text) {
        CORD_iter5(text.body(), 0, feed_char, feed_piece, this);
        flush();
    }

private:
    Update update_;
    void* digest_;
    // Below the size of buffer_ whenever feed_char is entered, since a full buffer is flushed at
    // once; the store there relies on this.
    size_t buffered_;
    // Characters of pieces that are not flat, gathered before they go on.
    char buffer_[4096];

    void flush() {
        if (buffered_)
            update_(digest_, buffer_, buffered_);
        buffered_ = 0;
    }
    // Returning 0 tells CORD_iter5 to go on; any other value would end the iteration early.
    static int feed_char(char c, void* data) {
        Text_feed& feed = *static_cast<Text_feed*>(data);
        feed.buffer_[feed.buffered_++] = c;
        if (feed.buffered_ == sizeof feed.buffer_)
            feed.flush();
        return 0;
    }
    static int feed_piece(const char* piece, void* data) {
        Text_feed& feed = *static_cast<Text_feed*>(data);
        // Gathered characters stand before this piece in the text, so they must reach the digest
        // first, or the bytes would be digested out of order.
        feed.flush();
        feed.update_(feed.digest_, piece, strlen(piece));
        return 0;
    }
};

void math_crc32(Request& request, Call_params& params) {
    const String& text = params.as_string(0, "parameter must be string");
    uint32_t crc = 0;
    Text_feed([](void* digest, const char* data, size_t length) {
        uint32_t& value = *static_cast<uint32_t*>(digest);
        // The running value is both input and output, so the checksum carries over from one piece
        // to the next.
        value = zv_crc32_continue(value, data, length);
    }, &crc).feed(text);
    // The 32 bits are read as signed, so checksums from 0x80000000 up come out negative:
    // 0xFFFFFFFF is written as -1.
    request.write_result(*new VInt(static_cast<int32_t>(crc)));
}

void math_md5(Request& request, Call_params& params) {
    const String& text = params.as_string(0, "parameter must be string");
    Md5_context context;
    md5_init(context);
    Text_feed([](void* digest, const char* data, size_t length) {
        md5_update(*static_cast<Md5_context*>(digest), data, length);
    }, &context).feed(text);
    unsigned char digest[md5_digest_size];
    md5_final(digest, context);
    // Two hex characters for each digest byte, and a NUL.
    char hex[2 * md5_digest_size + 1];
    digest_to_hex(digest, md5_digest_size, hex);
    write_text(request, hex, 2 * md5_digest_size);
}

void math_sha1(Request& request, Call_params& params) {
    const String& text = params.as_string(0, "parameter must be string");
    Sha1_context context;
    sha1_init(context);
    Text_feed([](void* digest, const char* data, size_t length) {
        sha1_update(*static_cast<Sha1_context*>(digest), data, length);
    }, &context).feed(text);
    // The hash words are read only after sha1_final has reported success.
    if (!sha1_final(context))
        throw Exception("zorvel.runtime", nullptr, "Can not compute SHA1");
    char hex[41];
    // Five words of 8 digits make 40 characters. The zero padding keeps that width: a word 0x1a is
    // written "0000001a".
    int length = zv_snprintf(hex, sizeof hex, "%08x%08x%08x%08x%08x", context.hash[0], context.hash[1],
                             context.hash[2], context.hash[3], context.hash[4]);
    write_text(request, hex, static_cast<size_t>(length));
}

// These 64 characters are compared directly rather than with isalnum, whose answer depends on the
// locale.
bool is_salt_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '/';
}

// The method prefix of a salt ("$1$", "$apr1$"): from a leading byte that
// is no salt character up to and including the next such byte; when the
// salt ends first, the length counts one past the end.
size_t salt_prefix_length(const char* salt) {
    if (!salt[0] || is_salt_character(salt[0]))
        return 0;
    size_t at = 1;
    while (salt[at] && is_salt_character(salt[at]))
        ++at;
    // For "$1$abc" the scan stops at the second "$" and gives 3. For "$1" it stops at the NUL and
    // also gives 3, one more than strlen, so math_crypt does not take it for a bare prefix.
    return at + 1;
}

// The given salt text (at most 1015 bytes) followed by 8 random salt
// characters.
const char* salt_with_random_tail(const char* salt) {
    // With the 8 random characters and the NUL the result takes at most 1024 bytes.
    const size_t kept_limit = 1015;
    const size_t random_length = 8;
    size_t kept = strnlen(salt, kept_limit);
    char* result = safe_malloc_text(kept + random_length + 1);
    memcpy(result, salt, kept);
    for (size_t i = 0; i < random_length; ++i) {
        double index = std::trunc(random_word() / max_random_top * 64);
        // The largest random word gives the quotient 1 and so the index 64, which is held at 63 to
        // stay within the 64 characters.
        result[kept + i] = password_hash_alphabet[index > 63 ? 63 : static_cast<int>(index)];
    }
    result[kept + random_length] = '\0';
    return result;
}

[[noreturn]] void fail_salt_prefix(const char* salt, size_t prefix_length) {
    // The precision limits the output to the prefix, and %s also stops at the NUL, so a prefix
    // length of one past the end reads nothing beyond the salt.
    throw Exception("zorvel.runtime", nullptr, "crypt on this platform does not support '%.*s' salt prefix",
                    static_cast<int>(prefix_length), salt);
}

// The salt selects the setting: an empty one gets a generated setting, a bare prefix such as "$1$"
// gets a random tail, and others such as "$1$abc" or "ab" are used as they stand. A salt without a
// prefix has prefix length 0, so the prefix comparison after crypt_r then matches any hash.
void math_crypt(Request& request, Call_params& params) {
    const char* password = text_parameter(params, 0, "password must be string");
    const char* salt = text_parameter(params, 1, "salt must be string");
    size_t prefix_length = salt_prefix_length(salt);
    const char* setting = salt;
    if (!*salt) {
        // The platform's preferred strong method rather than an 8-character
        // traditional DES salt.
        setting = crypt_gensalt(nullptr, 0, nullptr, 0);
        if (!setting)
            fail_salt_prefix(salt, prefix_length);
    } else if (prefix_length == strlen(salt)) {
        setting = salt_with_random_tail(salt);
    }
    // The test looks at setting, not salt, so a bare "$apr1$" already has its random tail here.
    // This method is computed by apr1_md5_crypt and never reaches crypt_r.
    if (strncmp(setting, "$apr1$", 6) == 0) {
        const char* hash = apr1_md5_crypt(password, setting);
        write_text(request, hash, strlen(hash));
        return;
    }
    // crypt_r keeps its working state here instead of in static storage, and must find it zeroed
    // before the first call. The hash it returns lies inside data, so it has to be written out
    // before this function returns.
    struct crypt_data data;
    memset(&data, 0, sizeof data);
    const char* hash = crypt_r(password, setting, &data);
    // A failing crypt gives null or a text starting with "*" ("*0", "*1").
    if (!hash || !*hash || *hash == '*' || strncmp(hash, salt, prefix_length) != 0)
        fail_salt_prefix(salt, prefix_length);
    write_text(request, hash, strlen(hash));
}

void math_uuid(Request& request, Call_params&) {
    // 32 hex digits, 4 hyphens and a NUL.
    char text[37];
    uuid_text(zv_random_uuid(), text);
    write_text(request, text, 36);
}

void math_uid64(Request& request, Call_params&) {
    static const char hex[] = "0123456789ABCDEF";
    unsigned char bytes[8];
    zv_random_bytes(bytes, sizeof bytes);
    char text[17];
    // Each byte gives its high half first: 0x3F becomes "3" and "F". No NUL is stored, as
    // write_text is given the length 16.
    for (size_t i = 0; i < sizeof bytes; ++i) {
        text[2 * i] = hex[bytes[i] >> 4];
        text[2 * i + 1] = hex[bytes[i] & 0xF];
    }
    write_text(request, text, 16);
}

int base_parameter(Request& request, Call_params& params, int index, const char* kind_message,
                   const char* range_message) {
    int base = params.as_expression(request, index, kind_message).to_int();
    // math_convert depends on both limits. Base 1 would never bring its magnitude to 0, base 0
    // would make strtoll guess the base and later divide by zero, and a base above 16 would index
    // past its digits.
    if (base < 2 || base > 16)
        throw Exception("zorvel.runtime", nullptr, "%s", range_message);
    return base;
}

// The text read as strtoll reads it: held at the limits on overflow, and
// nothing but white space after the number.
long long text_in_base(const char* text, int base) {
    char* end;
    // Without any digits strtoll gives 0 and leaves end at the start of the text, so an empty or
    // all-blank text counts as 0, while "12x" in base 10 stops at "x" and throws.
    long long value = strtoll(text, &end, base);
    for (const char* rest = end; *rest; ++rest)
        if (!isspace(static_cast<unsigned char>(*rest)))
            throw Exception("number.format", nullptr, "'%s' is invalid number (int)", text);
    return value;
}

void math_convert(Request& request, Call_params& params) {
    const char* text = text_parameter(params, 0, "parameter must be string");
    int base_from = base_parameter(request, params, 1, "base from must be integer",
                                   "base from must be an integer from 2 to 16");
    long long value = text_in_base(text, base_from);
    // Read only after the text has been parsed, so when both the text and this base are bad, the
    // number.format error is the one raised.
    int base_to = base_parameter(request, params, 2, "base to must be integer", "base to must be an integer from 2 to 16");

    static const char digits[] = "0123456789ABCDEF";
    // The magnitude of the most negative value does not fit a long long.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // The longest result is the most negative value in base 2: 64 digits and a sign, 65
    // characters.
    char buffer[66];
    char* start = buffer + sizeof buffer;
    // Digits come out lowest first, so the buffer is filled from its end: 255 in base 16 gives "F"
    // twice, and -5 in base 2 gives "101" before the sign is put in front. Testing after the body
    // makes 0 come out as "0".
    do {
        *--start = digits[magnitude % static_cast<unsigned>(base_to)];
        magnitude /= static_cast<unsigned>(base_to);
    } while (magnitude);
    if (value < 0)
        *--start = '-';
    write_text(request, start, static_cast<size_t>(buffer + sizeof buffer - start));
}

Methoded* make_math_class() { return &math_class_object(); }

// Constructed during static initialisation, it ties BUILTIN_MATH to the function that fetches the
// class object.
Builtin_class_provider provider(BUILTIN_MATH, make_math_class);

}  // namespace

MMath::MMath() : Methoded("math") {
    struct Function_entry {
        const char* name;
        Native_handler handler;
    };
    const Function_entry functions[] = {
        {"round", math_function<round_half_away>}, {"floor", math_function<floor_of>},
        {"ceiling", math_function<ceiling_of>},    {"trunc", math_function<trunc_of>},
        {"frac", math_function<frac_of>},          {"abs", math_function<abs_of>},
        {"sign", math_function<sign_of>},          {"exp", math_function<exp_of>},
        {"log", math_function<log_of>},            {"log10", math_function<log10_of>},
        {"sin", math_function<sin_of>},            {"asin", math_function<asin_of>},
        {"cos", math_function<cos_of>},            {"acos", math_function<acos_of>},
        {"tan", math_function<tan_of>},            {"atan", math_function<atan_of>},
        {"degrees", math_function<degrees_of>},    {"radians", math_function<radians_of>},
        {"sqrt", math_function<sqrt_of>},
    };
    const Method::Call_type static_call = Method::CT_STATIC;
    // The handlers read their parameters by index without checking how many there are, so the two
    // counts given at registration must agree with the indexes each handler uses.
    for (const Function_entry& entry : functions)
        register_native(entry.name, static_call, entry.handler, 1, 1);
    register_native("pow", static_call, math_pow, 2, 2);
    register_native("random", static_call, math_random, 1, 1);
    register_native("crc32", static_call, math_crc32, 1, 1);
    register_native("md5", static_call, math_md5, 1, 1);
    register_native("sha1", static_call, math_sha1, 1, 1);
    register_native("crypt", static_call, math_crypt, 2, 2);
    register_native("uuid", static_call, math_uuid, 0, 0);
    register_native("uid64", static_call, math_uid64, 0, 0);
    register_native("convert", static_call, math_convert, 3, 3);
}

// The caller's array must hold 37 bytes; the size in the parameter is not enforced, since an array
// parameter is just a pointer. Fields are zero-padded upper-case hex in groups of 8, 4, 4, 4 and
// 12 digits.
void uuid_text(const Uuid& uuid, char text[37]) {
    zv_snprintf(text, 37, "%08X-%04X-%04X-%04X-%02X%02X%02X%02X%02X%02X", uuid.time_low, uuid.time_mid,
                uuid.time_hi_and_version, uuid.clock_seq, uuid.node[0], uuid.node[1], uuid.node[2], uuid.node[3],
                uuid.node[4], uuid.node[5]);
}

// The object is made on the first call and is never deleted. A local static is initialised once
// even under concurrent first calls, and it does not depend on the order in which other files'
// statics are set up.
MMath& math_class_object() {
    static MMath* made = new MMath();
    return *made;
}
