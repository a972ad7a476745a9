// Escaping by language and transcoding over page-sized texts: 10 MiB of
// mixed page text (clean markup, tainted input written into optimized-html,
// uri parameters), each of those languages alone, and 10 MiB of UTF-8 text
// converted to an 8-bit charset and back.
#include <string>

#include <benchmark/benchmark.h>
#include <gc.h>

#include "core/charset.h"
#include "core/charset_registry.h"
#include "core/cord/cord.h"
#include "core/string.h"

namespace {

// Collection stays off, as in the interpreter's process.
const bool collection_off = (GC_disable(), true);

const size_t page_size = 10 << 20;

// Pieces of a page: indented markup, a value a visitor typed, a link
// parameter.
const char markup[] =
    "\n      <tr class=\"row\">\n        <td class=\"name\">  <a href=\"/item?id=";
const char visitor_text[] = "Tom & Jerry <friends> say \"hi\"   twice, don't they?";
const char parameter[] = "caf\xC3\xA9 & cr\xC3\xA8me/br\xC3\xBBl\xC3\xA9" "e";

// A String of about size bytes made by appending text in language again and
// again (the text is linked, not copied).
String& repeated(const char* text, Language language, size_t size) {
    auto* s = new String();
    size_t length = strlen(text);
    while (s->byte_length() < size)
        s->append_text(text, length, language);
    return *s;
}

String& mixed_page() {
    static String* page = nullptr;
    if (page)
        return *page;
    page = new String();
    while (page->byte_length() < page_size) {
        page->append_cstr(markup, L_CLEAN);
        page->append_cstr(parameter, L_URI);
        page->append_cstr("\">", L_CLEAN);
        page->append_cstr(visitor_text, L_TAINTED);
        page->append_cstr("</a></td>\n      </tr>", L_CLEAN);
    }
    return *page;
}

void run_untaint(benchmark::State& state, const String& source, Language tainted_language) {
    for (auto _ : state) {
        String::Chars result = String::untaint(source, tainted_language, nullptr, nullptr);
        benchmark::DoNotOptimize(result.body());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.byte_length()));
}

void UntaintMixedPage(benchmark::State& state) { run_untaint(state, mixed_page(), L_OPTIMIZED_HTML); }
BENCHMARK(UntaintMixedPage)->Unit(benchmark::kMillisecond);

void UntaintCleanOptimized(benchmark::State& state) {
    static String& source = repeated(markup, L_CLEAN, page_size);
    run_untaint(state, source, L_OPTIMIZED_HTML);
}
BENCHMARK(UntaintCleanOptimized)->Unit(benchmark::kMillisecond);

void UntaintTaintedOptimizedHtml(benchmark::State& state) {
    static String& source = repeated(visitor_text, L_TAINTED, page_size);
    run_untaint(state, source, L_OPTIMIZED_HTML);
}
BENCHMARK(UntaintTaintedOptimizedHtml)->Unit(benchmark::kMillisecond);

void UntaintUri(benchmark::State& state) {
    static String& source = repeated(parameter, L_TAINTED, page_size);
    run_untaint(state, source, L_URI);
}
BENCHMARK(UntaintUri)->Unit(benchmark::kMillisecond);

// windows-1251 from the repository's charsets folder, found beside this
// source file.
const Charset& windows_1251() {
    static const Charset* charset = nullptr;
    if (charset)
        return *charset;
    std::string path = __FILE__;
    path = path.substr(0, path.rfind("/bench/")) + "/charsets/windows-1251.cfg";
    String::Chars name("WINDOWS-1251", 0);
    Charset_registry::load_charset(nullptr, *new String(safe_strdup(path.c_str()), L_CLEAN), name);
    charset = &Charset_registry::get(name);
    return *charset;
}

// Russian text with ASCII markup, as one flat UTF-8 text.
const char* utf8_page(size_t* length) {
    static std::string* text = nullptr;
    if (!text) {
        text = new std::string();
        const char* line = "<p>\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\xB5\xD1\x89\xD1\x91 "
                           "\xD1\x8D\xD1\x82\xD0\xB8\xD1\x85 \xD0\xBC\xD1\x8F\xD0\xB3\xD0\xBA\xD0\xB8\xD1\x85 "
                           "\xD1\x84\xD1\x80\xD0\xB0\xD0\xBD\xD1\x86\xD1\x83\xD0\xB7\xD1\x81\xD0\xBA\xD0\xB8\xD1\x85 "
                           "\xD0\xB1\xD1\x83\xD0\xBB\xD0\xBE\xD0\xBA, 2024.</p>\n";
        while (text->size() < page_size)
            *text += line;
    }
    *length = text->size();
    return text->c_str();
}

void TranscodeUtf8To8BitAndBack(benchmark::State& state) {
    const Charset& utf8 = Charset_registry::utf8();
    const Charset& eight_bit = windows_1251();
    size_t length = 0;
    const char* text = utf8_page(&length);
    for (auto _ : state) {
        Text_buffer narrow = Charset::transcode(text, length, utf8, eight_bit);
        Text_buffer wide = Charset::transcode(narrow.text, narrow.length, eight_bit, utf8);
        benchmark::DoNotOptimize(wide.text);
    }
    // Bytes of UTF-8 read and written.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length * 2));
}
BENCHMARK(TranscodeUtf8To8BitAndBack)->Unit(benchmark::kMillisecond);

}  // namespace
