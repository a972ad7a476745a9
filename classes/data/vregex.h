// VRegex: a compiled regular expression as a script value (regex): the
// pattern escaped in the regex language, its option letters, and the PCRE
// code compiled with the character tables of a charset. The regex class
// makes them with create; match of string and the file listing make
// temporary ones, released with delete_temp_regex (Temp_regex does that at
// the end of a scope).
#ifndef ZORVEL_CLASSES_DATA_VREGEX_H
#define ZORVEL_CLASSES_DATA_VREGEX_H

#include <pcre.h>

#include "core/compiled_regex.h"
#include "core/value.h"

class Charset;

class VRegex : public VStateless_object, public Compiled_regex {
public:
    // Empty, for set to fill: no pattern, compile options and flags 0.
    VRegex() {}

    // Whether value is a VRegex: its type name is this very class's text.
    static bool is(const Value& value) { return value.type_name() == type_text; }

    // Stores the charset, the pattern escaped in the regex language (so
    // tainted parts match literally) and the options' letters (null: none),
    // and reads the letters into compile options and match flags. Code
    // compiled for an earlier pattern is dropped. Raises "regexp is empty"
    // and "called with invalid option" ("zorvel.runtime").
    void set(const Charset& charset, const String& pattern, const String* options);
    // Compiles the pattern, for UTF-8 when the charset is UTF-8. Raises
    // "pcre.execute" "regular expression syntax error - %s" with the rest of
    // the pattern from the error as source.
    void compile();
    // Studies the compiled pattern, once. Raises "pcre.execute" "pcre_study
    // error: %s" with the pattern as source.
    void study();
    // The size PCRE reports for what (PCRE_INFO_SIZE, PCRE_INFO_STUDYSIZE).
    // Raises "pcre.execute" "pcre_full_info error (%d)".
    size_t info(int what) const;

    // Compiled_regex. exec runs under match limits, so that a pattern that
    // backtracks without end, or recurses deeper than the stack allows,
    // ends in "execution error (%d)" ("pcre.execute"); a subject that is
    // not valid UTF-8 gives "UTF-8 validation failed during pcre_exec (%d).".
    int match_flags() const override { return flags_; }
    int exec(const char* subject, size_t length, int* ovector, int ovector_size, size_t start_offset) override;

    const char* pattern() const { return pattern_; }
    // Null when the regex was set without options.
    const char* options() const { return options_; }
    // The compiled code and study data, null until compile and study made
    // them (study data stays null when PCRE has nothing to add).
    pcre* code() const { return code_; }
    pcre_extra* study_data() const { return study_data_; }

    const char* type_name() const override { return type_text; }
    bool defined() const override { return true; }
    bool to_bool() const override { return true; }
    bool holds_expr_result() const override { return true; }
    // The compiled size, as an int.
    Value& to_expr_operand(bool keep_string) override;
    // "pattern" and "options" as tainted strings, else a method of the
    // class; any other name raises "reading of invalid field".
    Value* read_element(const String& name) override;
    VStateless_class* class_of() const override;

private:
    static const char type_text[];
    const Charset* charset_ = nullptr;
    const char* pattern_ = nullptr;
    const char* options_ = nullptr;
    int compile_options_ = 0;
    int flags_ = 0;
    pcre* code_ = nullptr;
    pcre_extra* study_data_ = nullptr;
    bool studied_ = false;

    // The pattern as a tainted String, the source of engine errors.
    const String& pattern_source() const;
};

// Frees a temporary regex: its study data, its compiled code (through the
// PCRE memory hooks), then the value. Nothing for null. Never fails.
void delete_temp_regex(VRegex* regex);

// Owns a temporary regex for a scope and frees it when the scope ends,
// also when an exception leaves it.
class Temp_regex {
public:
    explicit Temp_regex(VRegex* regex = nullptr) : regex_(regex) {}
    ~Temp_regex() { delete_temp_regex(regex_); }
    Temp_regex(const Temp_regex&) = delete;
    Temp_regex& operator=(const Temp_regex&) = delete;

    void reset(VRegex* regex) {
        delete_temp_regex(regex_);
        regex_ = regex;
    }
    VRegex* get() const { return regex_; }

private:
    VRegex* regex_;
};

#endif
