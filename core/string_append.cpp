// Appending to a String: text linked or copied with one language, and whole
// Strings appended with the language rules (kept, forced, or tainted text
// taking the language given). Languages are always updated before the body,
// since the run rule needs the length before the append.
#include "core/string.h"

#include <cstring>

String& String::append_text(const char* text, size_t length, Language language) {
    if (!text || length == 0)
        return *this;
    length = strnlen(text, length);
    if (length == 0)
        return *this;
    check_fits(length);
    // Linked text must end right after its length; a prefix of longer text
    // is copied instead, so that no rope ever reads past what was given.
    if (text[length] != 0)
        text = safe_strdup(text, length);
    add_run(language, length, byte_length());
    link_text(text, length);
    return *this;
}

String& String::append_cstr(const char* text, size_t length, Language language) {
    if (!text)
        return *this;
    return append_text(text, length ? length : strlen(text), language);
}

String& String::append_cstr_copy(const char* text, size_t length, Language language) {
    if (!text)
        return *this;
    length = length ? strnlen(text, length) : strlen(text);
    if (length == 0)
        return *this;
    return append_text(safe_strdup(text, length), length, language);  // ends at length: linked as is
}

String& String::append_into(String& destination, Language language, bool forced) const {
    size_t count = byte_length();
    if (count == 0)
        return destination;
    // Taken before destination changes: destination may be this String.
    CORD body = body_.body();
    Langs langs = langs_;
    destination.check_fits(count);
    // Walked or shared below: nobody may extend it in place any more.
    if (langs.is_rope())
        CORD_protect(langs.rope());

    size_t before = destination.byte_length();
    if (language == keep_appended) {
        destination.add_langs(langs, count, before);
    } else if (forced) {
        destination.add_run(language, count, before);
    } else if (!langs.is_rope()) {
        destination.add_run(translated_letter(langs.letter(), language), count, before);
    } else {
        struct Translation {
            String* destination;
            Language language;
            size_t before;

            static int add(char letter, size_t run, void* data) {
                auto* self = static_cast<Translation*>(data);
                Language stored = translated_letter(Language(static_cast<unsigned char>(letter)), self->language);
                self->destination->add_run(stored, run, self->before);
                self->before += run;
                return 0;
            }
        };
        Translation translation = {&destination, language, before};
        langs.for_each_run(count, Translation::add, &translation);
    }
    destination.link_rope(body, count);
    return destination;
}
