// The cookie object: reading the client's cookies, setting and deleting
// them, and the Set-Cookie headers.
#include "classes/web/vcookie.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "classes/data/vdate.h"
#include "classes/web/hash_copy.h"
#include "core/charset.h"
#include "core/exception.h"
#include "core/header_value.h"
#include "core/url_unescape.h"
#include "core/vhash.h"
#include "core/vstring.h"
#include "engine/cgi_request.h"
#include "engine/front_end.h"

namespace {

// Keeps three tables: the cookies received, the ones the script assigned and the ones it deleted.
// A write puts the name into one of the last two and takes it out of the other, so a name is never
// in both. A read asks the deleted table first, then the assigned, then the received one, which is
// filled from the request when it is first needed. Sending turns the two script tables into
// headers. Assignment and sending check an expiry in days with the same helpers.
const double seconds_per_day = 86400;
const double default_expiry_days = 90;

String::Chars key(const char* name) { return String::Chars(name, 0); }

// The next token of the cookie text at cursor: blanks skipped, then up to
// the delimiter (cut there) or the end. Null when the text has ended.
char* next_cookie_token(char*& cursor, char delimiter) {
    // For "a=1; b=2" the delimiter '=' gives "a", then ';' gives "1", and the blank before "b" is
    // skipped by the next call.
    while (*cursor == ' ' || *cursor == '\t')
        ++cursor;
    if (!*cursor)
        return nullptr;
    char* token = cursor;
    // The delimiter is overwritten in place, so the caller must pass text it may change.
    if (char* found = strchr(cursor, delimiter)) {
        *found = '\0';
        cursor = found + 1;
    } else {
        // Leaves the cursor on the final NUL, so that the next call returns null.
        cursor += strlen(cursor);
    }
    return token;
}

const String& decoded(const char* token, const Charset& charset) {
    size_t length = 0;
    char* text = unescape_chars(token, strlen(token), &charset, true, &length);
    return *new String(text, length, L_TAINTED);
}

// now + days, truncated to whole seconds; raises when gmtime rejects it.
double checked_time_in_days(double days) {
    double when = std::trunc(static_cast<double>(time(nullptr)) + days * seconds_per_day);
    // The bounds lie just inside the range of a signed 64-bit integer, which keeps the cast
    // defined; NaN fails both comparisons and is refused as well.
    bool fits = when > -9.2e18 && when < 9.2e18;
    time_t moment = fits ? static_cast<time_t>(when) : 0;
    struct tm broken;
    if (!fits || !gmtime_r(&moment, &broken))
        throw Exception("date.range", nullptr, "bad expires time (seconds from epoch=%u)",
                        static_cast<unsigned>(moment));
    return when;
}

// The same, refusing a time before the epoch.
double checked_expiry_in_days(double days) {
    double when = checked_time_in_days(days);
    if (when < 0)
        throw Exception("date.range", nullptr, "invalid datetime");
    return when;
}

VDate& date_in_days(double days) { return *new VDate(static_cast<time_t>(checked_expiry_in_days(days))); }

bool is_session(Value& expires) {
    // The text is asked for only when the value holds a string; any other kind of value is never a
    // session expiry.
    const String* text = expires.holds_string() ? expires.to_string() : nullptr;
    return text && name_is(*text, "session");
}

}  // namespace

VCookie::VCookie(Charset_context& charsets, Cgi_request& request_info)
    : charsets_(charsets),
      request_info_(request_info),
      received_(new HashStringValue()),
      assigned_(new HashStringValue()),
      deleted_(new HashStringValue()),
      filled_source_charset_(nullptr),
      filled_client_charset_(nullptr) {}

// Compares charset pointers, not contents. Both remembered pointers start as null, so the first
// read with a charset set finds the table stale.
bool VCookie::fill_is_stale() const {
    return filled_source_charset_ != charsets_.source || filled_client_charset_ != charsets_.client;
}

void VCookie::fill() {
    if (!request_info_.cookie)
        return;
    // The tokenizer writes into its text, so it works on a copy and the request's cookie string
    // stays whole for a later refill.
    char* cursor = safe_strdup(request_info_.cookie);
    while (char* name = next_cookie_token(cursor, '=')) {
        char* value = next_cookie_token(cursor, ';');
        // A name with nothing after it ends the reading: "a=1; b=" keeps a and drops b. In "a=;
        // b=2" the ';' still follows, so a is stored with an empty value.
        if (!value)
            break;
        received_->put(decoded(name, *charsets_.source).chars(), new VString(decoded(value, *charsets_.source)));
    }
    filled_source_charset_ = charsets_.source;
    filled_client_charset_ = charsets_.client;
}

Value* VCookie::read_element(const String& name) {
    if (name_is(name, "CLASS"))
        return this;
    if (name_is(name, "CLASS_NAME"))
        return new VString(*new String("cookie", L_CLEAN));
    if (name_is(name, "fields")) {
        fill_if_stale();
        // The script's changes are laid over a copy, so received_ keeps what the client sent.
        VHash& fields = new_hash_copy(*received_);
        HashStringValue& hash = fields.modifiable_hash();
        assigned_->for_each([&hash](CORD cookie, Value* value) { hash.put(String::Chars(cookie), value); });
        deleted_->for_each([&hash](CORD cookie, Value*) { hash.remove(String::Chars(cookie)); });
        return &fields;
    }
    // Must come before the other lookups: a deleted cookie reads as nothing even when the client
    // sent it.
    if (deleted_->get(name.chars()))
        return nullptr;
    if (Value* value = assigned_->get(name.chars())) {
        // A cookie assigned as a hash reads as its "value" element, the same as one assigned as
        // plain text.
        if (HashStringValue* attributes = value->to_hash())
            return attributes->get(key("value"));
        return value;
    }
    fill_if_stale();
    return received_->get(name.chars());
}

Element_store VCookie::write_element(const String& name, Value* value, bool) {
    if (!value)
        value = &shared_vvoid();
    // The text of decider settles whether this is an assignment or a deletion. For a hash that is
    // its "value", and a hash without one deletes the cookie.
    Value* decider = value;
    if (HashStringValue* attributes = value->to_hash()) {
        Value* expires = attributes->get(key("expires"));
        // Checked here as sending will settle it, so that a bad expiry fails
        // where the script assigns it; a date is sent as it is.
        if (expires && !is_session(*expires) && expires->to_double() != 0) {
            if (expires->as_type("date"))
                checked_time_in_days(expires->to_double());
            else
                checked_expiry_in_days(expires->to_double());
        }
        decider = attributes->get(key("value"));
    }
    // If the conversion to text raises, neither table has been changed yet.
    if (decider && !decider->string_or_throw().is_empty()) {
        assigned_->put(name.chars(), value);
        deleted_->remove(name.chars());
    } else {
        // The value is kept for a deletion too, since cookie_text takes attributes such as the
        // path from it.
        deleted_->put(name.chars(), value);
        assigned_->remove(name.chars());
    }
    return Element_store::stored();
}

const String& VCookie::cookie_text(const String& name, Value& value, bool deleting) const {
    String& result = *new String();
    name.append_into(result, L_COOKIE, true);
    result.append_cstr("=", L_AS_IS);

    double now = static_cast<double>(time(nullptr));
    // Used when the script gives no expiry: 90 days ahead for a cookie that is set, 90 days back
    // for a deletion, since a client drops a cookie whose expiry has passed.
    Value& default_expiry = *new VDate(static_cast<time_t>(now + (deleting ? -default_expiry_days : default_expiry_days) * seconds_per_day));
    VHash& attributes = *new VHash();
    HashStringValue& hash = attributes.modifiable_hash();
    if (HashStringValue* given = value.to_hash()) {
        // Copied because the steps below replace and remove elements, which must not show in the
        // script's own hash.
        given->for_each([&hash](CORD attribute, Value* element) { hash.put(String::Chars(attribute), element); });
        Value* expires = hash.get(key("expires"));
        if (!expires || expires->holds_void())
            hash.put(key("expires"), &default_expiry);
        else if (is_session(*expires))
            hash.remove(key("expires"));
        else if (!expires->as_type("date")) {
            // A number counts days from now: 0.5 expires in 43200 seconds, while 0 drops the
            // attribute, as "session" does, and leaves a cookie that ends with the browser
            // session.
            double days = expires->to_double();
            if (days == 0)
                hash.remove(key("expires"));
            else
                hash.put(key("expires"), &date_in_days(days));
        }
    } else {
        // A plain value is brought into the same form as a hash, so that the steps below handle
        // both alike.
        hash.put(key("value"), &value);
        hash.put(key("expires"), &default_expiry);
    }
    if (deleting)
        hash.remove(key("value"));
    Value* path = hash.get(key("path"));
    // Without a path attribute a client would limit the cookie to the directory of the requested
    // page, so the whole site is the default.
    if (!path || path->holds_void())
        hash.put(key("path"), new VString(*new String("/", L_CLEAN)));

    format_header_value(attributes, L_COOKIE, true, true, true).append_into(result, keep_appended);
    return result;
}

void VCookie::output_cookie(Front_context* context, const String& name, Value& value, bool deleting) const {
    const String& text = cookie_text(name, value, deleting);
    String::Chars header = String::untaint(text, L_AS_IS, nullptr, &charsets_);
    front_add_header(context, "set-cookie", header.flatten());
}

void VCookie::send_headers(Front_context* context) {
    assigned_->for_each([this, context](CORD cookie, Value* value) {
        output_cookie(context, String(String::Chars(cookie), L_TAINTED), *value, false);
    });
    deleted_->for_each([this, context](CORD cookie, Value* value) {
        output_cookie(context, String(String::Chars(cookie), L_TAINTED), *value, true);
    });
}
