// The road of one request: building the Request for a run of the process,
// loading the configuration script, the "auto.z" chain and the script with
// their @conf and @auto, the process and request configuration, running
// main of MAIN and handing its text to the page.
#include <cstring>

#include "core/charset.h"
#include "core/charset_registry.h"
#include "core/exception.h"
#include "core/file_access.h"
#include "core/memory.h"
#include "core/process.h"
#include "core/string.h"
#include "core/table.h"
#include "engine/builtin_classes.h"
#include "engine/cgi_request.h"
#include "engine/compile.h"
#include "engine/front_end.h"
#include "core/vstring.h"
#include "engine/junction.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/methoded.h"
#include "engine/request.h"
#include "engine/stateless_class.h"
#include "engine/vclass.h"
#include "services/cache_managers.h"
#include "classes/web/response_class.h"
#include "classes/web/vclass_table_entry.h"
#include "classes/web/vcookie.h"
#include "classes/web/venv.h"
#include "classes/web/vform.h"
#include "classes/web/vmail.h"
#include "classes/web/vmemory.h"
#include "classes/data/vmath.h"
#include "classes/web/vrequest.h"
#include "classes/web/vresponse.h"
#include "classes/web/vstatus.h"

namespace {

// Makes a new heap string at each call, so the reference outlives the caller's scope and may be
// stored as a key or a value.
const String& text(const char* value) { return *new String(value, L_CLEAN); }

// What the compiler asks of the request while a file compiles.
class Request_compile_environment : public Compile_environment, public ZV_Allocated {
public:
    explicit Request_compile_environment(Request& request) : request_(request) {}

    Request* request() override { return &request_; }
    VStateless_class* find_class(const String& name) override { return request_.find_class(name); }
    VStateless_class* registered_class(const String& name) override { return request_.registered_class(name); }
    void register_class(VStateless_class& value_class) override { request_.put_class(value_class); }
    // Whatever class is being compiled, a used file is loaded into MAIN. This re-enters load_file
    // and compile_and_init while the outer compile is still running.
    void use_file(const String& file_name, const char* current_file) override {
        request_.use_file(*request_.main_class(), file_name, current_file);
    }
    // An unknown number gives an empty text, so the compiler gets no null pointer from here.
    const char* file_name(unsigned file_number) override {
        const String* name = request_.file_name_of(file_number);
        return name ? name->flatten() : "";
    }

private:
    Request& request_;
};

}  // namespace

// The delegated constructor runs first, so file numbers 0 and 1 are taken before anything here can
// register a file. Once it has finished the object counts as constructed: an exception from this
// body still runs the destructor.
Request::Request(Front_context* front_context, Cgi_request& cgi_request, Language default_language) : Request() {
    front_context_ = front_context;
    cgi_request_ = &cgi_request;
    // The process caches let go of what has been idle too long.
    if (Cache_managers* managers = cache_managers())
        managers->drop_stale_all();
    // Made before the form, response, cookie and request objects below, which are all built on
    // this one context.
    charsets_ = new Charset_context();
    default_language_ = default_language;
    language_ = default_language;
    if (cgi_request.uri)
        uri_ = new String(cgi_request.uri, L_TAINTED);
    if (cgi_request.document_root)
        document_root_ = new String(cgi_request.document_root, L_CLEAN);
    if (cgi_request.path_translated)
        script_path_ = new String(cgi_request.path_translated, L_TAINTED);

    // MAIN comes first: find_class and the loading methods work through main_class_.
    set_main_class(*new VClassMAIN());
    VForm& form = *new VForm(*charsets_, cgi_request);
    VMail& mail = *new VMail();
    mail_ = &mail;
    response_ = new VResponse(*charsets_);
    cookie_ = new VCookie(*charsets_, cgi_request);
    console_ = new VConsole();

    // A later entry under the same name replaces an earlier one.
    Builtin_classes& builtins = builtin_classes();
    // A scratch table settles which built-in wins each name. The loop then enters just the
    // winners, so a replaced class does not reach the request's table.
    Class_table registered;
    builtins.register_in(registered);
    for (Methoded* builtin : builtins.classes())
        if (registered.get(builtin->name().chars()) == builtin)
            put_class(*builtin);
    // These objects belong to one request, unlike the shared built-ins, and are entered after them
    // so that they take the name if both use it.
    put_class(*new VClass_table_entry("env", *new VEnv(front_context)));
    put_class(*new VClass_table_entry("status", *new VStatus()));
    put_class(*new VClass_table_entry("request", *new VRequest(*this, *charsets_, form)));
    put_class(*new VClass_table_entry("cookie", *cookie_));
    put_class(*new VClass_table_entry("console", *console_));
    put_class(*new VClass_table_entry(response_class().name_cstr(), *response_));
    put_class(form);
    put_class(mail);
    put_class(*new VMemory());
    put_class(*new VMath());
}

Method* Request::main_class_method(const char* name) const {
    return main_class_ ? main_class_->get_method(text(name)) : nullptr;
}

// Needs MAIN to be set. The frame lives on the C++ stack, so what is returned must not be part of
// it: either the value held by $result or a new VString around the written text.
Value& Request::call_main_method(Method& method, Value** parameters, int count) {
    VMethodFrame frame(method, nullptr, *main_class_);
    if (count > 0)
        frame.bind_params(parameters, count);
    else
        frame.bind_no_params();
    frame.keep_value(frame);
    run_frame(frame);
    if (Value* result = frame.result_local())
        return *result;
    return *new VString(frame.text() ? *frame.text() : *new String());
}

const String& Request::call_main_method_for_text(Method& method, Value** parameters, int count) {
    return call_main_method(method, parameters, count).string_or_throw();
}

// The second lookup asks the table alone. Going through find_class again would call @autouse
// without end for a class it cannot supply.
VStateless_class* Request::find_class(const String& name) {
    if (VStateless_class* found = registered_class(name))
        return found;
    if (!main_class_)
        return nullptr;
    Method* autouse = main_class_method("autouse");
    if (!autouse)
        return nullptr;
    Value* parameters[1] = {new VString(name)};
    // The returned text is dropped; what counts is whether the method registered the class. A
    // result without text still raises an exception.
    call_main_method_for_text(*autouse, parameters, 1);
    return registered_class(name);
}

void Request::load_file(VStateless_class& value_class, const String& spec, bool fail_on_error, bool test_existence) {
    if (used_files_.get(spec.chars()))
        return;
    // Marked before reading, so files that use each other do not load in a circle: the inner
    // request for this file returns at once. The mark also stays when the file is absent or fails.
    used_files_.put(spec.chars(), &spec);
    // With both flags set a missing file is passed over in silence, while one that exists but
    // cannot be read still fails. The "auto.z" chain relies on this.
    if (fail_on_error && test_existence && !zv_path_exists(spec))
        return;
    const char* source = zv_read_text_file(*charsets_, spec, fail_on_error);
    if (!source)
        return;
    // A file gets its number only after it was read, so skipped files take no place in the table.
    unsigned file_number = register_file(spec);
    compile_and_init(value_class, source, nullptr, file_number, 0);
}

// Swaps out the target's @conf and @auto, compiles, runs those of the defined classes and then
// puts the old pair back, on failure too. The saved pair is held in locals, so a nested load
// during the compile restores its own state and leaves this one intact.
void Request::compile_and_init(VStateless_class& value_class, const char* source, const String* alias,
                               unsigned file_number, int line_offset) {
    const String& conf_name = text("conf");
    const String& auto_name = text("auto");
    Method* saved_conf = value_class.get_method(conf_name);
    Method* saved_auto = value_class.get_method(auto_name);
    // With the old methods left in place, a file that defines neither could run those of an
    // earlier file again, and a repeated @conf would end in "zorvel already configured".
    value_class.put_method(conf_name, nullptr);
    value_class.put_method(auto_name, nullptr);
    try {
        Request_compile_environment& environment = *new Request_compile_environment(*this);
        Compile_environment_scope scope(environment);
        Array<VStateless_class*>& defined = compile(environment, value_class, source, alias, file_number, line_offset);
        const String* name = file_name_of(file_number);
        // Both methods get the file's name as their parameter, marked tainted; an unknown file
        // number gives an empty string.
        const String& spec = *new String(name ? name->flatten() : "", L_TAINTED);
        // Each class is finished before the next begins: @conf, then the process configuration it
        // asks for, then @auto, which can therefore count on the configuration being done.
        for (VStateless_class* defined_class : defined) {
            Method* conf = nullptr;
            invoke_class_method(*defined_class, conf_name, &spec, false, &conf);
            // conf is set only when the class has such a method of its own. Across all files of a
            // request just one @conf can pass, as configure_process refuses a second call.
            if (conf)
                configure_process(*defined_class);
            invoke_class_method(*defined_class, auto_name, &spec, false, nullptr);
        }
    } catch (...) {
        value_class.put_method(conf_name, saved_conf);
        value_class.put_method(auto_name, saved_auto);
        throw;
    }
    value_class.put_method(conf_name, saved_conf);
    value_class.put_method(auto_name, saved_auto);
}

// Tries the places in a fixed order and stops at the first hit. Only a search that ends without
// any hit raises "not found"; a file already loaded under the same path is quietly skipped by
// load_file.
void Request::use_file(VStateless_class& value_class, const String& name, const char* current_file) {
    if (name.is_empty())
        throw Exception("zorvel.runtime", nullptr, "usage failed - no filename was specified");
    const char* name_text = name.flatten();
    if (name_text[0] == '/') {
        load_file(value_class, disk_path(name), true, false);
        return;
    }
    if (current_file) {
        const char* last_slash = strrchr(current_file, '/');
        // For "/www/lib/a.z" the directory is "/www/lib", without the slash. A path that ends in a
        // slash names no file and is left to the class path.
        if (last_slash && last_slash[1]) {
            String& directory = *new String();
            directory.append_cstr_copy(current_file, (size_t)(last_slash - current_file), L_TAINTED);
            if (const String* found = zv_file_in_dir(directory, name)) {
                load_file(value_class, *found, true, false);
                return;
            }
        }
    }
    // Names looked up along the class path are searched once per request. The check comes after
    // the lookup beside the current file, since the same name can mean another file in another
    // directory.
    if (class_path_names_.get(name.chars()))
        return;
    class_path_names_.put(name.chars(), &name);

    Value* class_path = main_class_->read_element(text("CLASS_PATH"));
    if (!class_path)
        throw Exception("zorvel.runtime", &name, "usage failed - no $MAIN:CLASS_PATH were specified");
    // A value with a string form is one directory; anything else must be a table whose first
    // column lists directories.
    if (const String* directory = class_path->to_string()) {
        if (const String* found = zv_file_in_dir(disk_path(*directory), name)) {
            load_file(value_class, *found, true, false);
            return;
        }
    } else {
        Table* table = class_path->to_table();
        if (!table)
            throw Exception("zorvel.runtime", nullptr, "$CLASS_PATH must be string or table");
        // Goes from the last row to the first, so later rows win: with three rows the order is 2,
        // 1, 0. The test comes before the decrement, so an empty table does not wrap the unsigned
        // counter.
        for (size_t row = table->count(); row-- > 0;) {
            Table_row* cells = table->get(row);
            if (!cells || cells->count() == 0 || !cells->get(0))
                continue;
            if (const String* found = zv_file_in_dir(disk_path(*cells->get(0)), name)) {
                load_file(value_class, *found, true, false);
                return;
            }
        }
    }
    throw Exception("zorvel.runtime", &name, "not found along MAIN:CLASS_PATH");
}

void Request::configure_process(VStateless_class& value_class) {
    if (configured_)
        throw Exception("zorvel.runtime", nullptr, "zorvel already configured");
    // Set before the work, so that a configuration that fails halfway is not started again by
    // configure_request.
    configured_ = true;

    Value* charsets = value_class.read_element(text("CHARSETS"));
    // A value with a string form counts as no charsets given and is passed over; any other value
    // must be a hash of charset names and files.
    if (charsets && !charsets->to_string()) {
        HashStringValue* files = charsets->to_hash();
        if (!files)
            throw Exception("zorvel.runtime", nullptr, "$MAIN:CHARSETS must be hash");
        files->for_each([this](CORD key, Value* value) {
            // Names are stored in upper case, so a key "koi8-r" is registered as "KOI8-R".
            const String& name = String(String::Chars(key), L_TAINTED).change_case(*charsets_->source,
                                                                                 String::CHANGE_CASE_UPPER);
            const String* file_name = value ? value->to_string() : nullptr;
            if (!file_name)
                throw Exception("zorvel.runtime", nullptr, "is '%s', it has no string representation",
                                value ? value->type_name() : "void");
            Charset_registry::load_charset(charsets_, *file_name, name.chars());
        });
    }
    builtin_classes().configure_process(*this);
}

// Runs after the scripts are loaded, when MAIN has its final fields. If no @conf configured the
// process, MAIN's own fields do it now.
void Request::configure_request() {
    if (!configured_)
        configure_process(*main_class_);
    builtin_classes().configure_request(*this);
    // An absent or non-table value leaves mime_types_ null, and content_type_for then gives its
    // default type.
    if (Value* mime_types = main_class_->read_element(text("MIME-TYPES")))
        if (Table* table = mime_types->to_table())
            mime_types_ = table;
}

const String& Request::content_type_for(const String& file_name) {
    const char* name = file_name.flatten();
    const char* dot = strrchr(name, '.');
    // A name without a dot, or with nothing after its last dot, has no extension and gets the
    // default type.
    if (mime_types_ && dot && dot[1]) {
        const String& extension = String(dot + 1, L_TAINTED).change_case(*charsets_->source,
                                                                          String::CHANGE_CASE_LOWER);
        Table_options options;
        // For "photo.JPG" column 0 is searched for "jpg". A hit makes that row the current one,
        // and item(1) reads the type from it, so the two calls belong together.
        if (mime_types_->locate(0, extension, options)) {
            const String* type = mime_types_->item(1);
            if (!type)
                throw Exception("zorvel.runtime", nullptr, "MIME-TYPES table column elements must not be empty");
            return *type;
        }
    }
    return text("application/octet-stream");
}

// Loads "auto.z" from the document root down to the script's directory, outermost first. With root
// "/www" and script "/www/a/b.html" it tries "/www/auto.z" and then "/www/a/auto.z". A script
// outside the root is walked from the start of its path.
void Request::load_auto_chain() {
    const char* root = cgi_request_->document_root ? cgi_request_->document_root : "";
    const char* script = cgi_request_->path_translated ? cgi_request_->path_translated : "";
    size_t root_length = strlen(root);
    const char* walk = script;
    if (strncmp(script, root, root_length) == 0) {
        walk = script + root_length;
        // A root such as "/www/" has already taken the slash; stepping back one character lets the
        // loop find it, or the root's own "auto.z" would be missed.
        if (root_length && root[root_length - 1] == '/')
            --walk;
    }
    while (const char* slash = strchr(walk, '/')) {
        // A slash at the very start has no directory text before it, so no file is tried there.
        if (slash != script) {
            String& spec = *new String();
            spec.append_cstr_copy(script, (size_t)(slash - script), L_CLEAN);
            spec.append_cstr("/auto.z", L_AS_IS);
            load_file(*main_class_, spec, true, true);
        }
        walk = slash + 1;
        // Repeated slashes count as one, so "a//b" does not give the same directory twice under
        // two spellings.
        while (*walk == '/')
            ++walk;
    }
}

void Request::run(const char* config_path, bool config_must_exist, bool header_only) {
    // Taken before any script code runs, so the report starts with the contexts, counters and
    // stack height of an idle request.
    Saved_state start = save_state();
    try {
        if (mail_)
            mail_->on_request_start(*this);
        // The path is copied because the string is kept as a key of the used files and in the file
        // name table.
        if (config_path)
            load_file(*main_class_, *new String(safe_strdup(config_path), L_CLEAN), config_must_exist, false);
        // Outer files come before inner ones and the script comes last, so the script is compiled
        // into a MAIN that already holds their definitions.
        load_auto_chain();
        try {
            load_file(*main_class_, *script_path_, true, false);
        } catch (const Exception&) {
            // The request configuration happens whatever the outcome; the
            // loading failure is the one reported.
            try {
                configure_request();
            } catch (const Exception&) {
            }
            // Once the inner handler has ended, the loading failure is again the current
            // exception, and this passes that one on, not one from the configuration.
            throw;
        }
        configure_request();
        Method* main = main_class_method("main");
        if (!main)
            throw Exception("zorvel.runtime", nullptr, "'main' method not found");
        // Must run before the response fields are read, since main itself may set body or
        // download.
        const String& main_text = call_main_method_for_text(*main, nullptr, 0);
        // The body: $response:download (sent as an attachment), else
        // $response:body, else what main gave.
        HashStringValue& fields = response().fields();
        Value* download = fields.get(String::Chars("download", 0));
        Value* body = download ? download : fields.get(String::Chars("body", 0));
        if (!body)
            body = new VString(main_text);
        if (Method* postprocess = main_class_method("postprocess")) {
            // @postprocess gets the body and gives the new one.
            Value* parameters[1] = {body};
            body = &call_main_method(*postprocess, parameters, 1);
        }
        // The attachment flag follows the download field even when @postprocess has replaced the
        // body. A failure while sending is also caught below and reported.
        send_response(*body->to_vfile(language_, charsets_), header_only, download != nullptr);
    } catch (const Exception& exception) {
        // Calls leave their frames, contexts and counters behind when an
        // exception passes; the report starts from the road's own.
        restore_state(start);
        // Outside the try block, so an exception raised by the report itself goes to the caller of
        // run.
        report_exception(exception, header_only);
    }
}
