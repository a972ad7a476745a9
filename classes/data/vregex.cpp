// Regular-expression values: option letters, compiling and studying with a
// charset's tables, running under match limits, and the value's elements.
#include "classes/data/vregex.h"

#include "classes/data/regex_class.h"
#include "core/charset.h"
#include "core/exception.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/stateless_class.h"

const char VRegex::type_text[] = "regex";

namespace {

const char* const pcre_error_type = "pcre.execute";

// Compile options every pattern starts with: a dot matches a line break,
// $ matches only at the very end, and an unknown escape is an error.
const int default_compile_options = PCRE_DOTALL | PCRE_DOLLAR_ENDONLY | PCRE_EXTRA;

// One row of option letters: its lower-case letter, else its upper-case
// one (0: none) sets bits of the compile options or of the match flags,
// after clearing others.
struct Option_letters {
    char lower;
    char upper;
    bool match_flag;
    int clears;
    int sets;
};

const Option_letters option_rows[] = {
    {'i', 'I', false, 0, PCRE_CASELESS},
    {'s', 'S', false, 0, PCRE_DOTALL},
    {'m', 'M', false, PCRE_DOTALL, PCRE_MULTILINE},
    {'x', 0, false, 0, PCRE_EXTENDED},
    {0, 'U', false, 0, PCRE_UNGREEDY},
    {'g', 'G', true, 0, Compiled_regex::MATCH_GLOBAL},
    {'\'', 0, true, 0, Compiled_regex::MATCH_PARTS},
    {'n', 0, true, 0, Compiled_regex::MATCH_COUNT},
};

bool has_letter(const String& options, char letter) {
    char text[2] = {letter, 0};
    return letter && options.pos(0, Language(0), String::Chars(text, 1)) >= 0;
}

// Reads the letters of options into compile options and flags. Each row
// counts once, so a letter given twice, both cases of one row, or a letter
// of no row leaves fewer rows counted than letters written.
void read_options(const String* options, int& compile_options, int& flags) {
    compile_options = default_compile_options;
    flags = 0;
    if (!options)
        return;
    size_t rows_found = 0;
    for (const Option_letters& row : option_rows) {
        if (!has_letter(*options, row.lower) && !has_letter(*options, row.upper))
            continue;
        int& target = row.match_flag ? flags : compile_options;
        target = (target & ~row.clears) | row.sets;
        ++rows_found;
    }
    if (rows_found != options->byte_length())
        throw Exception("zorvel.runtime", nullptr, "called with invalid option");
}

// The match limits of every run. The engine recurses once per nested
// backtracking step, one stack frame each; the recursion is bounded so that
// it takes at most exec_stack_budget bytes of the stack, which leaves the
// rest of an 8 MiB stack to the interpreter's own deepest nesting. The
// total of steps is bounded as the library does by default, so that a
// pattern that backtracks without end stops.
const size_t exec_stack_budget = 2 * 1024 * 1024;
const unsigned long exec_match_limit = 10000000;

// The stack frame one recursion of the engine takes, as the library reports
// it (a call with these particular arguments asks for it).
size_t engine_frame_size() {
    int reported = pcre_exec(nullptr, nullptr, nullptr, -999, -999, 0, nullptr, 0);
    // A library that does not answer: assume a generous frame.
    return reported < 0 ? static_cast<size_t>(-reported) : 1024;
}

unsigned long exec_recursion_limit() {
    static const unsigned long limit = static_cast<unsigned long>(exec_stack_budget / engine_frame_size());
    return limit;
}

// The study data of a run with the match limits added; the study data
// itself is left as it is.
pcre_extra limited_extra(const pcre_extra* study_data) {
    pcre_extra extra;
    if (study_data)
        extra = *study_data;
    else
        extra = pcre_extra();
    extra.flags |= PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    extra.match_limit = exec_match_limit;
    extra.match_limit_recursion = exec_recursion_limit();
    return extra;
}

}  // namespace

void VRegex::set(const Charset& charset, const String& pattern, const String* options) {
    if (pattern.is_empty())
        throw Exception("zorvel.runtime", nullptr, "regexp is empty");
    read_options(options, compile_options_, flags_);
    charset_ = &charset;
    String::Chars escaped = String::untaint(pattern, L_REGEX, nullptr, nullptr);
    pattern_ = escaped.flatten();
    options_ = options ? options->flatten() : nullptr;
    code_ = nullptr;
    study_data_ = nullptr;
    studied_ = false;
}

void VRegex::compile() {
    const char* message = nullptr;
    int error_offset = 0;
    int options = compile_options_ | (charset_->is_utf8() ? PCRE_UTF8 : 0);
    code_ = pcre_compile(pattern_, options, &message, &error_offset, charset_->regex_tables());
    if (code_)
        return;
    const char* rest = pattern_ + error_offset;
    const String* source = *rest ? new String(rest, L_TAINTED) : nullptr;
    throw Exception(pcre_error_type, source, "regular expression syntax error - %s", message);
}

void VRegex::study() {
    if (studied_)
        return;
    const char* message = nullptr;
    study_data_ = pcre_study(code_, 0, &message);
    if (message)
        throw Exception(pcre_error_type, &pattern_source(), "pcre_study error: %s", message);
    studied_ = true;
}

size_t VRegex::info(int what) const {
    size_t size = 0;
    int result = pcre_fullinfo(code_, study_data_, what, &size);
    if (result < 0)
        throw Exception(pcre_error_type, &pattern_source(), "pcre_full_info error (%d)", result);
    return size;
}

int VRegex::exec(const char* subject, size_t length, int* ovector, int ovector_size, size_t start_offset) {
    pcre_extra extra = limited_extra(study_data_);
    int options = start_offset > 0 ? PCRE_NO_UTF8_CHECK : 0;
    int result = pcre_exec(code_, &extra, subject, static_cast<int>(length), static_cast<int>(start_offset), options,
                           ovector, ovector_size);
    if (result >= PCRE_ERROR_NOMATCH)
        return result;
    if (result == PCRE_ERROR_BADUTF8 || result == PCRE_ERROR_BADUTF8_OFFSET)
        throw Exception(pcre_error_type, &pattern_source(), "UTF-8 validation failed during pcre_exec (%d).",
                        result);
    throw Exception(pcre_error_type, &pattern_source(), "execution error (%d)", result);
}

const String& VRegex::pattern_source() const { return *new String(pattern_, L_TAINTED); }

Value& VRegex::to_expr_operand(bool) { return *new VInt(static_cast<int32_t>(info(PCRE_INFO_SIZE))); }

Value* VRegex::read_element(const String& name) {
    if (name_is(name, "pattern"))
        return new VString(*new String(pattern_, L_TAINTED));
    if (name_is(name, "options"))
        return new VString(*new String(options_, L_TAINTED));
    if (Value* method = VStateless_object::read_element(name))
        return method;
    throw Exception("zorvel.runtime", &name, "reading of invalid field");
}

VStateless_class* VRegex::class_of() const { return &regex_class_object(); }

void delete_temp_regex(VRegex* regex) {
    if (!regex)
        return;
    if (regex->study_data())
        pcre_free_study(regex->study_data());
    if (regex->code())
        pcre_free(regex->code());
    delete regex;
}
