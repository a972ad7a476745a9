// The XML library bridge through libxml2 itself: memory hooks, the error
// collector, and the input handlers behind external entities ("zorvel://"
// method URLs, loopback URLs under the document root, file names and the
// names refused for good), with the dependency sets of stylesheet compiles.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "core/charset.h"
#include "core/exception.h"
#include "core/file_access.h"
#include "core/memory.h"
#include "core/process.h"
#include "core/vstring.h"
#include "core/xml_bridge.h"
#include "core/xml_bridge_compat.h"
#include "core/xml_dependencies.h"
#include "engine/cgi_request.h"
#include "engine/method.h"
#include "engine/request.h"
#include "engine/xml_request_hooks.h"
#include "code_builder.h"

namespace {

// The libraries are set up before any test touches them, as process_init
// does before a request.
const bool libraries_ready =
    (xml_route_memory_to_collected_heap(), xml_initialize_libraries(), install_xml_request_hooks(), true);

std::string taken_errors() {
    const char* text = take_xml_generic_errors();
    return text ? text : "";
}

// What a document whose root holds one external entity reference gives.
struct Entity_result {
    std::string text;        // the root element's text
    std::string first_child;  // the name of the root's first child element, "" when none
    std::string errors;      // the messages collected while parsing
};

Entity_result parse_entities(const std::string& declarations, const std::string& references) {
    std::string document = "<!DOCTYPE r [" + declarations + "]><r>" + references + "</r>";
    xmlDocPtr parsed = xmlReadMemory(document.data(), int(document.size()), nullptr, nullptr, XML_PARSE_NOENT);
    Entity_result result;
    if (parsed) {
        xmlNodePtr root = xmlDocGetRootElement(parsed);
        xmlChar* content = xmlNodeGetContent(root);
        result.text = reinterpret_cast<const char*>(content);
        for (xmlNodePtr child = root->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE) {
                result.first_child = reinterpret_cast<const char*>(child->name);
                break;
            }
    }
    result.errors = taken_errors();
    return result;
}

Entity_result parse_entity(const std::string& url) {
    return parse_entities("<!ENTITY e SYSTEM \"" + url + "\">", "&e;");
}

bool failed_to_load(const Entity_result& result) {
    return result.text.empty() && result.errors.find("failed to load external entity") != std::string::npos;
}

std::string write_file(const std::string& path, const std::string& content) {
    std::ofstream(path) << content;
    return path;
}

bool has_dependency(Xml_dependencies* set, const std::string& name) {
    return set && set->get(text(safe_strdup(name.c_str())).chars());
}

// Natives of MAIN that the method URLs of the tests name.
Language language_seen = L_CLEAN;
bool errors_seen_inside = true;
Xml_dependencies* inner_dependencies = nullptr;
std::string inner_file;

void record_language(Request& request, Call_params&) { language_seen = request.language(); }
void raise_with_comment(Request&, Call_params&) { throw Exception("test", nullptr, "boom"); }
void raise_without_comment(Request&, Call_params&) { throw Exception("test", nullptr, nullptr); }
void raise_foreign(Request&, Call_params&) { throw std::runtime_error("foreign"); }

// Compiles a stylesheet of its own while the outer one is being compiled:
// reads a file, opens a name of another scheme (abandoning its own set
// only) and leaves a message nobody takes.
void nested_compile(Request& request, Call_params&) {
    errors_seen_inside = have_xml_generic_errors();
    collect_dependencies_begin();
    parse_entities("<!ENTITY b SYSTEM \"" + inner_file + "\">", "&b;");
    inner_dependencies = collect_dependencies_end();
    collect_dependencies_begin();
    parse_entity("ftp://example.com/x");
    EXPECT_EQ(collect_dependencies_end(), nullptr);
    const char* missing = "<!DOCTYPE r [<!ENTITY m SYSTEM \"/nonexistent/inner-missing\">]><r>&m;</r>";
    xmlReadMemory(missing, int(strlen(missing)), nullptr, nullptr, XML_PARSE_NOENT);
    request.write_result(*new VString(*new String("n", L_CLEAN)));
}

class XmlBridge : public ::testing::Test {
protected:
    std::string dir;
    std::string root;
    Cgi_request cgi{};
    Request* request = nullptr;

    void SetUp() override {
        char pattern[] = "/tmp/xml_bridge_XXXXXX";
        dir = mkdtemp(pattern);
        root = dir + "/root";
        mkdir(root.c_str(), 0755);
        mkdir((root + "/sub").c_str(), 0755);
        cgi.document_root = root.c_str();
        request = new Request(nullptr, cgi, L_AS_IS);
        set_current_request(request);
        taken_errors();
    }
    void TearDown() override {
        set_current_request(nullptr);
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    void add_native(const char* name, Native_handler handler) {
        request->main_class()->put_method(text(name),
                                          Method::new_native(Method::CT_ANY, handler, 0, 0, Method::CO_OWN_FRAME));
    }
};

TEST_F(XmlBridge, LibrariesAllocateFromTheCollectedHeapAndNeverReleaseIt) {
    EXPECT_EQ(xml_entity_substitution_default(), 1);
    EXPECT_EQ(xml_external_dtd_loading_bits() & (XML_DETECT_IDS | XML_COMPLETE_ATTRS),
              XML_DETECT_IDS | XML_COMPLETE_ATTRS);
    void* block = xmlMalloc(16);
    void* atomic = xmlMallocAtomic(16);
    char* copy = xmlMemStrdup("text");
    EXPECT_NE(GC_base(block), nullptr);
    EXPECT_NE(GC_base(atomic), nullptr);
    EXPECT_NE(GC_base(copy), nullptr);
    EXPECT_STREQ(copy, "text");
    EXPECT_EQ(xmlMemStrdup(nullptr), nullptr);
    EXPECT_NE(GC_base(xmlRealloc(block, 4096)), nullptr);
    // A node the library releases keeps its memory, so a wrapper that still
    // points to it (through _private) reads what it read before.
    int wrapper = 0;
    xmlNodePtr node = xmlNewNode(nullptr, BAD_CAST "n");
    node->_private = &wrapper;
    xmlFreeNode(node);
    EXPECT_EQ(node->_private, &wrapper);
    EXPECT_EQ(node->type, XML_ELEMENT_NODE);
}

TEST_F(XmlBridge, CollectorKeepsTheFirst5119BytesUntilTaken) {
    EXPECT_FALSE(have_xml_generic_errors());
    EXPECT_EQ(take_xml_generic_errors(), nullptr);
    xml_generic_error(nullptr, "%s", "");
    EXPECT_TRUE(have_xml_generic_errors());
    EXPECT_EQ(take_xml_generic_errors(), nullptr);
    EXPECT_FALSE(have_xml_generic_errors());

    xml_generic_error(nullptr, "%d-%s;", 7, "x");
    xml_generic_error(nullptr, "second");
    EXPECT_EQ(taken_errors(), "7-x;second");

    std::string big(6000, 'a');
    xml_generic_error(nullptr, "%s", big.c_str());
    xml_generic_error(nullptr, "dropped");
    EXPECT_EQ(taken_errors(), big.substr(0, 5119));
    xml_generic_error(nullptr, "fresh");
    EXPECT_EQ(taken_errors(), "fresh");
}

TEST_F(XmlBridge, MethodUrlCallsMainWithTheRestOfThePath) {
    Code& body = *new Code();
    body.at(EMIT_TEXT, "<b>x</b>").call("record_language", {}).at(FETCH_READ_CTX_EMIT, "p");
    request->main_class()->put_method(text("echo"), &script_method(body, {"p"}));
    add_native("record_language", record_language);
    struct {
        const char* url;
        const char* text;
    } cases[] = {
        {"zorvel://echo", "x/"},
        {"zorvel://echo/", "x/"},
        {"zorvel://echo/a/b", "x/a/b"},
        // the parameter is tainted, so its "&" reaches the parser escaped
        {"zorvel://echo/a&b", "x/a&b"},
    };
    for (const auto& c : cases) {
        language_seen = L_CLEAN;
        request->set_language(L_AS_IS);
        Entity_result result = parse_entity(c.url);
        EXPECT_EQ(result.text, c.text) << c.url;
        EXPECT_EQ(result.first_child, "b") << c.url;  // clean markup passes unescaped
        EXPECT_EQ(result.errors, "") << c.url;
        EXPECT_EQ(language_seen, L_XML) << c.url;
        EXPECT_EQ(request->language(), L_AS_IS) << c.url;
    }
}

TEST_F(XmlBridge, MethodUrlFailuresBecomeTheDocumentText) {
    add_native("with_comment", raise_with_comment);
    add_native("without_comment", raise_without_comment);
    add_native("foreign", raise_foreign);
    request->set_language(L_AS_IS);
    struct {
        const char* url;
        const char* text;
    } cases[] = {
        {"zorvel://nosuch/x", "'nosuch' method not found in MAIN class"},
        {"zorvel:///x", "'' method not found in MAIN class"},
        {"zorvel://with_comment", "boom"},
        {"zorvel://without_comment", "<no comment>"},
        {"zorvel://foreign", "open_method_url: unknown error"},
    };
    for (const auto& c : cases) {
        Entity_result result = parse_entity(c.url);
        // "<no comment>" is no well-formed content: the parser says so
        if (std::string(c.text) == "<no comment>")
            EXPECT_NE(result.errors, "") << c.url;
        else
            EXPECT_EQ(result.text, c.text) << c.url;
        EXPECT_EQ(request->language(), L_AS_IS) << c.url;
    }
    // Without a request no method can be found.
    set_current_request(nullptr);
    EXPECT_EQ(parse_entity("zorvel://with_comment").text, "'with_comment' method not found in MAIN class");
}

TEST_F(XmlBridge, LoopbackUrlsReadUnderTheDocumentRoot) {
    write_file(root + "/sub/a.txt", "hello");
    std::string big(20000, 'y');
    write_file(root + "/sub/big.txt", big);
    write_file(dir + "/outside.txt", "secret");
    EXPECT_EQ(parse_entity("http://localhost/sub/a.txt").text, "hello");
    EXPECT_EQ(parse_entity("http://localhost//sub/./x/../a.txt").text, "hello");
    EXPECT_TRUE(parse_entity("http://localhost/sub/big.txt").text == big);  // read in several pieces
    // Climbing above the root is refused for good: no file, no HTTP fetch.
    for (const char* url : {"http://localhost/../outside.txt", "http://localhost/sub/../../outside.txt"}) {
        Entity_result result = parse_entity(url);
        EXPECT_TRUE(failed_to_load(result)) << url << ": " << result.text << result.errors;
    }

    collect_dependencies_begin();
    parse_entity("http://localhost/sub/x/../a.txt");
    Xml_dependencies* set = collect_dependencies_end();
    EXPECT_TRUE(has_dependency(set, root + "/sub/a.txt"));
    EXPECT_EQ(set->count(), 1);
}

TEST_F(XmlBridge, OtherNamesGoThroughTheFileLoader) {
    std::string file = write_file(dir + "/f.txt", "file text");
    EXPECT_EQ(parse_entity(file).text, "file text");
    EXPECT_EQ(parse_entity("file://" + file).text, "file text");
    // A missing file is not turned into text: the library reports it.
    EXPECT_TRUE(failed_to_load(parse_entity(dir + "/missing.txt")));
    // Any other failure of the loader becomes the text.
    mkdir((dir + "/d").c_str(), 0755);
    Exception failure = thrown_exception([&] { zv_read_text_file(Charset_context(), text((dir + "/d").c_str()), true); });
    EXPECT_EQ(parse_entity(dir + "/d").text, failure.comment());

    collect_dependencies_begin();
    parse_entity(file);
    parse_entity("file://" + dir + "/missing.txt");
    Xml_dependencies* set = collect_dependencies_end();
    EXPECT_TRUE(has_dependency(set, file));
    EXPECT_TRUE(has_dependency(set, dir + "/missing.txt"));

    // A name fetched over HTTP has no modification time to follow: the
    // collection is abandoned (the fetch's failure becomes the text).
    collect_dependencies_begin();
    parse_entity(file);
    EXPECT_NE(parse_entity("http://127.0.0.1:1/x").text, "");
    EXPECT_EQ(collect_dependencies_end(), nullptr);
}

TEST_F(XmlBridge, RefusedNamesNeverReachTheLibrarysOwnHandlers) {
    // The library's own file handler would open "foo://x" as the path foo:/x.
    mkdir((dir + "/foo:").c_str(), 0755);
    write_file(dir + "/foo:/x", "via the library");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    Entity_result other_scheme = parse_entity("foo://x");
    Entity_result ftp = parse_entity("ftp://127.0.0.1/x");
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_TRUE(failed_to_load(other_scheme)) << other_scheme.text;
    EXPECT_TRUE(failed_to_load(ftp)) << ftp.text;
    EXPECT_TRUE(failed_to_load(parse_entity("file:///etc/xml/catalog")));

    // A name of another scheme abandons the running collection.
    collect_dependencies_begin();
    parse_entity(write_file(dir + "/f.txt", "f"));
    parse_entity("ftp://127.0.0.1/x");
    EXPECT_EQ(collect_dependencies_end(), nullptr);
}

TEST_F(XmlBridge, NestedCollectionsAndMessagesSurviveAMethodUrl) {
    add_native("nested", nested_compile);
    std::string outer_file = write_file(dir + "/outer.txt", "o");
    inner_file = write_file(dir + "/inner.txt", "i");
    collect_dependencies_begin();
    Entity_result result = parse_entities(
        "<!ENTITY m SYSTEM \"/nonexistent/outer-missing\"><!ENTITY a SYSTEM \"" + outer_file +
            "\"><!ENTITY n SYSTEM \"zorvel://nested\">",
        "&m;&a;&n;");
    Xml_dependencies* outer = collect_dependencies_end();
    EXPECT_EQ(result.text, "on");
    // The method's XML calls did not see the outer message; both messages
    // reach the outer parse, the outer one first.
    EXPECT_FALSE(errors_seen_inside);
    size_t outer_message = result.errors.find("outer-missing");
    size_t inner_message = result.errors.find("inner-missing");
    EXPECT_NE(outer_message, std::string::npos) << result.errors;
    EXPECT_NE(inner_message, std::string::npos) << result.errors;
    EXPECT_LT(outer_message, inner_message);
    // Each collection holds its own files.
    EXPECT_TRUE(has_dependency(outer, outer_file));
    EXPECT_FALSE(has_dependency(outer, inner_file));
    EXPECT_TRUE(has_dependency(inner_dependencies, inner_file));
    EXPECT_FALSE(has_dependency(inner_dependencies, outer_file));
}

TEST_F(XmlBridge, CollectionsEndInOrder) {
    EXPECT_EQ(collect_dependencies_end(), nullptr);  // none running
    collect_dependencies_begin();
    Xml_dependencies* first = collect_dependencies_end();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->count(), 0);
    EXPECT_EQ(collect_dependencies_end(), nullptr);
}

}  // namespace
