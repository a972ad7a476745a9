// Request: the interpreter object of one run. It holds the state that calls
// and the executor work on: the value stack, the exception trace, the
// current method frame with its read and write contexts, the call nesting
// counter, the output language, the loop-skip code of break and continue,
// the interrupted flag that SIGPIPE sets, the classes by name with MAIN, and
// the request URI and paths that expressions test. It also offers the call
// operations that the executor and native methods use, and the road of one
// request: loading and configuration, the page and the exception report.
#ifndef ZORVEL_ENGINE_REQUEST_H
#define ZORVEL_ENGINE_REQUEST_H

#include "core/array.h"
#include "core/hash.h"
#include "core/language.h"
#include "core/memory.h"
#include "core/pool.h"
#include "core/vconsole.h"
#include "engine/compiled_code.h"
#include "engine/wcontext.h"

class Call_params;
class Charset_context;
class Exception;
class Table;
class VHash;
class Method;
struct Cgi_request;
struct Front_context;
class VJunction;
class VMail;
class VMethodFrame;
class VStateless_class;
class SQL_Link;
class VCookie;
class VResponse;
class VFile;

// The request's value stack: it never moves existing slots, so that
// parameter views into it stay readable while it grows.
class Value_stack {
public:
    Value_stack();

    [[gnu::always_inline]] void push(Value* value) {
        if (__builtin_expect(count_ == capacity_, 0))
            grow();
        items_[count_++] = value;
    }
    Value& pop() { return *items_[--count_]; }
    Value& top() const { return *items_[count_ - 1]; }

    Value** items() const { return items_; }
    size_t count() const { return count_; }
    size_t capacity() const { return capacity_; }
    // Back to a count at or below the present one.
    void set_count(size_t count) { count_ = count; }

private:
    Value** items_;
    size_t capacity_;
    size_t count_;

    [[gnu::noinline]] void grow();
};

// The exception trace: one entry per level an exception left.
struct Trace_entry {
    const String* name;
    Source_pos position;
};

class Trace_stack {
public:
    Trace_stack();

    void push(const String* name, Source_pos position);
    size_t count() const { return count_; }
    const Trace_entry& get(size_t index) const { return items_[index]; }
    void set_count(size_t count) { count_ = count; }
    // The first entry not yet consumed by the exception's details.
    size_t bottom() const { return bottom_; }
    void set_bottom(size_t bottom) { bottom_ = bottom; }

private:
    size_t bottom_ = 0;
    Trace_entry* items_;
    size_t capacity_;
    size_t count_;
};

class Request : public ZV_Allocated {
public:
    enum Loop_skip { SKIP_NONE = 0, SKIP_BREAK = 1, SKIP_CONTINUE = 2 };

    // What a catcher saves before its body and puts back when it catches.
    struct Saved_state {
        VMethodFrame* method_frame;
        Value* read_context;
        WContext* write_context;
        int call_nesting;
        int json_nesting;
        size_t stack_count;
        size_t trace_count;
        Language language;
    };

    Request();
    // Logs XML errors nobody reported, then runs the cleanups of the pool;
    // a cleanup's failure goes on to the caller.
    ~Request() noexcept(false);
    // The request of one run of the process: its description from the
    // front end and the default output language.
    Request(Front_context* front_context, Cgi_request& cgi_request, Language default_language);

    // The whole road: configuration script, "auto.z" chain, script, main,
    // and the page; an exception on the way is reported as the page.
    void run(const char* config_path, bool config_must_exist, bool header_only);
    // Loads one file into a class once per request (marked before reading).
    void load_file(VStateless_class& value_class, const String& spec, bool fail_on_error, bool test_existence);
    // Compiles text into a class and runs @conf and @auto of the classes it
    // defined; the target's own @conf and @auto do not stay.
    void compile_and_init(VStateless_class& value_class, const char* text, const String* alias,
                          unsigned file_number, int line_offset);
    // Loads a file named by @USE or use: from '/' under the document root,
    // else beside the current file, else along $MAIN:CLASS_PATH.
    void use_file(VStateless_class& value_class, const String& name, const char* current_file);
    void configure_process(VStateless_class& value_class);
    void configure_request();
    // The MIME type of a file name by its extension in $MAIN:MIME-TYPES as
    // the request configuration found it, else "application/octet-stream".
    const String& content_type_for(const String& file_name);
    bool configured() const { return configured_; }
    Language default_language() const { return default_language_; }
    const Charset_context& charsets() const { return *charsets_; }
    // The request description and the front-end context the request was
    // made with.
    Cgi_request& cgi_request() const { return *cgi_request_; }
    Front_context* front_context() const { return front_context_; }
    // What a report and try show of an exception: the innermost trace
    // entry's name and position, the source, and the hash of type, source,
    // file, lineno, colno, comment and handled.
    struct Exception_details {
        const String* trace_name;
        bool has_position;
        Source_pos position;
        const String* source;
        VHash* details;
    };
    Exception_details exception_details(const Exception& exception);
    // The one-line description of an exception for the log and plain page.
    const char* exception_log_text(const Exception& exception, const Exception_details& details);
    // MAIN's own method of that name, null when none.
    Method* main_class_method(const char* name) const;
    // Calls a method of MAIN in a new frame without caller, with these
    // parameters, and gives its result: $result when set, else a string of
    // what it wrote (empty when nothing).
    Value& call_main_method(Method& method, Value** parameters, int count);
    // The same as text; a result without text raises "is '%s', it has no
    // string representation".
    const String& call_main_method_for_text(Method& method, Value** parameters, int count);

    // The page: cookie headers, the response fields as header lines, the
    // content type and disposition derived from the body, the length, and
    // the body from memory or from disk (Accept-Ranges, one byte range).
    // download: the body came from $response:download (an attachment).
    void send_response(VFile& body, bool header_only, bool download);

    // The per-request objects of the web classes.
    VResponse& response() const { return *response_; }
    VCookie& cookie() const { return *cookie_; }
    bool console_was_written() const { return console_ && console_->was_used(); }
    // Whether $MAIN:SIGPIPE asks for SIGPIPE to be logged.
    bool logs_sigpipe() const { return false; }
    void set_interrupted() { interrupted_ = true; }
    bool interrupted() const { return interrupted_; }

    Saved_state save_state() const;
    // Puts back contexts, nesting counters, stack height and language. The
    // trace is left as it is, for the catcher to read before it trims it
    // to trace_count.
    void restore_state(const Saved_state& state);

    // Contexts.
    VMethodFrame* method_frame() const { return method_frame_; }
    Value* read_context() const { return read_context_; }
    WContext* write_context() const { return write_context_; }
    void set_contexts(VMethodFrame* method_frame, Value* read_context, WContext* write_context) {
        method_frame_ = method_frame;
        read_context_ = read_context;
        write_context_ = write_context;
    }
    // The self of the current method frame.
    Value& current_self() const;

    Language language() const { return language_; }
    void set_language(Language language) { language_ = language; }
    int call_nesting() const { return call_nesting_; }
    // Non-empty hashes being written as JSON now, nested.
    int json_nesting() const { return json_nesting_; }
    void set_json_nesting(int nesting) { json_nesting_ = nesting; }
    int loop_skip() const { return loop_skip_; }
    void set_loop_skip(int skip) { loop_skip_ = skip; }
    // Loops running now, across method calls: break and continue need one.
    int loop_depth() const { return loop_depth_; }
    void set_loop_depth(int depth) { loop_depth_ = depth; }
    // The connection of the innermost running ^connect, null outside one.
    SQL_Link* sql_link() const { return sql_link_; }
    void set_sql_link(SQL_Link* link) { sql_link_ = link; }

    // The per-request data table: state that operators and classes keep for
    // this request by name ("SWITCH-DATA" ...); null when absent, and storing
    // null removes the entry.
    void* data(const char* name) const { return data_.get(String::Chars(name, 0)); }
    void set_data(const char* name, void* value) { data_.put(String::Chars(name, 0), value); }

    Value_stack& stack() { return stack_; }
    Trace_stack& trace() { return trace_; }
    Pool& pool() { return pool_; }

    // Classes.
    VStateless_class* main_class() const { return main_class_; }
    void set_main_class(VStateless_class& main_class);
    void put_class(VStateless_class& value_class);
    // The class of that name; when there is none and MAIN has @autouse,
    // that method is called with the name and the table is asked again.
    // Null when the name is still not there.
    VStateless_class* find_class(const String& name);
    // The class table's entry alone, null when none.
    VStateless_class* registered_class(const String& name) const;
    // The whole class table, for listings in its own bucket order.
    const HashString<VStateless_class*>& class_table() const { return classes_; }

    // The URI that "in" tests, the document root and the main script.
    const String* uri() const { return uri_; }
    void set_uri(const String* uri) { uri_ = uri; }
    void set_document_root(const String* root) { document_root_ = root; }
    const String* document_root() const { return document_root_; }
    void set_script_path(const String* path) { script_path_ = path; }
    // A name from '/' is under the document root, one with "://" is kept,
    // any other is relative to the directory of the main script.
    const String& disk_path(const String& name) const;

    // The table of file names that position words number: 0 is "UNKNOWN",
    // 1 "-body of process-"; a new name gets the next number.
    unsigned register_file(const String& name);
    // The name of that number, null for a number not in the table.
    const String* file_name_of(unsigned number) const;
    // The file a script method was compiled from: the first position word
    // with a non-zero file number; null for natives and code without one.
    const String* method_file(const Method& method) const;

    // The executor: runs code from its first word to its last.
    void run_code(const Compiled_code& code) { run_code_from(code, 0, nullptr, Source_pos{0}); }
    // Runs code from the word at index start on, as if the words before it
    // had run and left name and position as the trace's.
    void run_code_from(const Compiled_code& code, size_t start, const String* name, Source_pos position);
    // run_code under the recursion guard.
    void run_code_guarded(const Compiled_code& code);
    // Counts one nested run; the 1000th raises "call canceled - endless
    // recursion detected" with the counter set back to 0.
    void enter_nested_run() {
        if (__builtin_expect(call_nesting_++ == 999, 0))
            fail_endless_recursion();
    }
    void leave_nested_run() { --call_nesting_; }

    // Calls.
    void call_in_frame(VMethodFrame& frame);
    void call_in_caller_context(VMethodFrame& frame);
    void run_frame(VMethodFrame& frame);
    const String* invoke_method(Value& self, Method& method, const String* parameter, bool want_string);
    const String* invoke_by_name(Value& value, const String& name);
    // Null method when the class has no such method of its own.
    const String* invoke_class_method(VStateless_class& value_class, const String& name, const String* parameter,
                                      bool want_string, Method** found);
    Outcome call_getter(VJunction& junction);
    void write_element(Value& container, const String& name, Value* value);
    Value& read_element(Value& container, const String& name);
    Outcome evaluate(Value& value, bool use_code_frame);
    Value& evaluate_to_value(Value& value) { return evaluate(value, true).as_value(); }
    void evaluate_into_context(Value& value);
    // A native method's result into the current write context.
    void write_result(Value& value);

private:
    Front_context* front_context_ = nullptr;
    VMail* mail_ = nullptr;
    Cgi_request* cgi_request_ = nullptr;
    Charset_context* charsets_ = nullptr;
    Language default_language_ = L_OPTIMIZED_HTML;
    bool configured_ = false;
    HashString<const String*> used_files_;
    HashString<const String*> class_path_names_;
    Table* mime_types_ = nullptr;
    VConsole* console_ = nullptr;
    VResponse* response_ = nullptr;
    VCookie* cookie_ = nullptr;
    volatile bool interrupted_ = false;

    Value_stack stack_;
    Trace_stack trace_;
    Pool pool_;
    VMethodFrame* method_frame_ = nullptr;
    Value* read_context_ = nullptr;
    WContext* write_context_ = nullptr;
    int call_nesting_ = 0;
    int json_nesting_ = 0;
    int loop_skip_ = SKIP_NONE;
    int loop_depth_ = 0;
    SQL_Link* sql_link_ = nullptr;
    HashString<void*> data_;
    Language language_ = L_OPTIMIZED_HTML;
    HashString<VStateless_class*> classes_;
    Array<const String*> file_names_;
    VStateless_class* main_class_ = nullptr;
    const String* uri_ = nullptr;
    const String* document_root_ = nullptr;
    const String* script_path_ = nullptr;

    void load_auto_chain();
    struct Disk_file;
    Disk_file examine_disk_file(VFile& body, Value& file_field, bool header_only);
    size_t read_piece(const Disk_file& file, uint64_t offset, uint64_t left);
    void send_file(bool header_only, const Disk_file& file, bool last_modified);
    void report_exception(const Exception& exception, bool header_only);
    // The 1000th nested run: the counter goes back to 0 and the run fails.
    [[noreturn, gnu::cold, gnu::noinline]] void fail_endless_recursion();
    void run_code_into(const Compiled_code& code, WContext& context, bool guarded);
    void run_default_setter(VJunction& junction, Value* value);
};

// Counts one running loop (while, for, a foreach) in the request's loop
// depth for a scope, so that break and continue are allowed inside it; the
// count goes down again when the scope ends, also by an exception.
class Loop_depth_guard {
public:
    explicit Loop_depth_guard(Request& request) : request_(request) {
        request_.set_loop_depth(request_.loop_depth() + 1);
    }
    ~Loop_depth_guard() { request_.set_loop_depth(request_.loop_depth() - 1); }
    Loop_depth_guard(const Loop_depth_guard&) = delete;
    Loop_depth_guard& operator=(const Loop_depth_guard&) = delete;

private:
    Request& request_;
};

// Sets the request's output language for a scope and puts the previous one
// back when it ends, also when an exception leaves it.
class Language_guard {
public:
    Language_guard(Request& request, Language language) : request_(request), saved_(request.language()) {
        request_.set_language(language);
    }
    ~Language_guard() { request_.set_language(saved_); }
    Language_guard(const Language_guard&) = delete;
    Language_guard& operator=(const Language_guard&) = delete;

private:
    Request& request_;
    Language saved_;
};

// Puts the request's method frame, read and write contexts back when the
// scope ends, also when an exception leaves it.
class Contexts_guard {
public:
    explicit Contexts_guard(Request& request)
        : request_(request),
          method_frame_(request.method_frame()),
          read_context_(request.read_context()),
          write_context_(request.write_context()) {}
    ~Contexts_guard() { request_.set_contexts(method_frame_, read_context_, write_context_); }
    Contexts_guard(const Contexts_guard&) = delete;
    Contexts_guard& operator=(const Contexts_guard&) = delete;

private:
    Request& request_;
    VMethodFrame* method_frame_;
    Value* read_context_;
    WContext* write_context_;
};

#endif
