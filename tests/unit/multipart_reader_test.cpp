// The multipart reader over a table of bodies (each part shown as
// name[filename]=data), and the form object's fields, tables and files
// made from a multipart body.
#include "classes/web/multipart_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/web/vfile.h"
#include "classes/web/vform.h"
#include "core/charset.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/table.h"
#include "core/vhash.h"
#include "engine/cgi_request.h"

namespace {

// Turns each part into one string as the reader reports it. Name, file name and data are copied by
// pointer and length, so NUL bytes survive and the results do not depend on the body buffer
// afterwards.
class Collected_parts : public Multipart_receiver {
public:
    std::vector<std::string> parts;
    void part(const Multipart_part& part) override {
        std::string shown(part.name, part.name_length);
        // A null file name means the part had no filename attribute, while an empty one still
        // shows its brackets: a plain field gives "a=", an empty file input "f[]=".
        if (part.file_name)
            shown += "[" + std::string(part.file_name, part.file_name_length) + "]";
        parts.push_back(shown + "=" + std::string(part.data, part.data_length));
    }
};

// The body is copied into collected memory without a NUL after it, so a
// search that ran past the length would be seen by the address checker.
std::vector<std::string> parts_of(const std::string& content_type, const std::string& body) {
    // An empty body still asks for one byte, so the reader gets a real pointer together with
    // length 0.
    char* copy = static_cast<char*>(safe_malloc_atomic(body.size() ? body.size() : 1));
    memcpy(copy, body.data(), body.size());
    Collected_parts collected;
    read_multipart(content_type.c_str(), copy, body.size(), collected);
    return collected.parts;
}

using Parts = std::vector<std::string>;
const std::string type = "multipart/form-data; boundary=XyZ";

// Builds one part up to and including the line end after its data. That line end belongs to the
// following boundary, not to the data, so the caller must append another part or "--XyZ--" to
// complete it. Extra header lines can ride along in disposition after a line end.
std::string part(const std::string& disposition, const std::string& data, const std::string& eol = "\r\n") {
    return "--XyZ" + eol + "Content-Disposition: form-data; " + disposition + eol + eol + data + eol;
}

TEST(MultipartReader, BodiesGiveTheirParts) {
    // The explicit length 11 keeps the bytes after the first NUL, which would otherwise end the
    // literal at once. The "\r\n--X" inside is only the start of the boundary "--XyZ" and must
    // stay data.
    const std::string binary("\x00\x01\r\n--X\x00yz\xff", 11);
    // A part counts only once a whole boundary follows its data: cut at "--Xy", even the
    // finished-looking "a" is lost, while a cut inside "b" still leaves "a". With LF line ends the
    // "\r" of "xy\r" is data. The unclosed quote takes everything up to the last LF of the blank
    // line, hence the name "a\r\n\r". A header block with no blank line before the next boundary
    // is dropped without swallowing the part after it.
    struct Case {
        const char* what;
        std::string content_type;
        std::string body;
        Parts expected;
    } cases[] = {
        {"text fields", type, part("name=\"a\"", "1") + part("name=b", "two words") + "--XyZ--\r\n", {"a=1", "b=two words"}},
        {"preamble and epilogue ignored", type, "junk\r\n" + part("name=\"a\"", "x") + "--XyZ--\r\nmore junk", {"a=x"}},
        {"binary upload with NUL bytes", type,
         part("name=\"f\"; filename=\"c:\\dir\\pic.bin\"\r\nContent-Type: image/png", binary) + "--XyZ--\r\n",
         {"f[c:\\dir\\pic.bin]=" + binary}},
        {"LF-only line ends lose no byte", type, part("name=\"a\"", "1", "\n") + part("name=\"b\"", "xy\r", "\n") + "--XyZ--\n",
         {"a=1", "b=xy\r"}},
        {"empty value", type, part("name=\"a\"", "") + "--XyZ--\r\n", {"a="}},
        {"empty value with LF-only ends", type, part("name=\"a\"", "", "\n") + "--XyZ--\n", {"a="}},
        {"empty file input", type, part("name=\"f\"; filename=\"\"", "") + "--XyZ--\r\n", {"f[]="}},
        {"boundary in another letter case", "multipart/form-data; BOUNDARY=\"xyz\"",
         part("name=\"a\"", "1") + "--XYZ--\r\n", {"a=1"}},
        {"quoted boundary with a blank", "multipart/form-data; boundary=\"x y\"",
         "--x y\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--x y--\r\n", {"a=1"}},
        {"part without a name ignored", type, part("filename=\"x\"", "1") + part("name=\"b\"", "2") + "--XyZ--", {"b=2"}},
        {"part without form-data skipped", type,
         "--XyZ\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\n1\r\n" + part("name=\"b\"", "2") + "--XyZ--",
         {"b=2"}},
        {"name= inside filename= is not the name", type, part("filename=\"n\"; name=\"real\"", "1") + "--XyZ--",
         {"real[n]=1"}},
        {"unclosed quote runs to the end of the header block", type, part("name=\"a", "1") + "--XyZ--", {"a\r\n\r=1"}},
        {"empty boundary gives no parts", "multipart/form-data; boundary=", part("name=\"a\"", "1") + "--XyZ--", {}},
        {"empty quoted boundary gives no parts", "multipart/form-data; boundary=\"\"", part("name=\"a\"", "1"), {}},
        {"empty body", type, "", {}},
        {"truncated inside the header block", type, "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n", {}},
        {"truncated inside the data", type, part("name=\"a\"", "1") + "--XyZ\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\nhal", {"a=1"}},
        {"truncated after the boundary", type, part("name=\"a\"", "1") + "--Xy", {}},
        {"only a boundary", type, "--XyZ", {}},
        {"blank line only after the next boundary", type,
         "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n--XyZ\r\nContent-Disposition: form-data; "
         "name=\"b\"\r\n\r\n2\r\n--XyZ--",
         {"b=2"}},
        {"boundary right after the header block", type,
         "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n--XyZ--", {"a="}},
    };
    for (const Case& one : cases)
        EXPECT_EQ(parts_of(one.content_type, one.body), one.expected) << one.what;
}

// A missing boundary attribute throws, unlike an empty one, which simply gives no parts in the
// table above.
TEST(MultipartReader, ContentTypeWithoutBoundaryIsRefused) {
    try {
        parts_of("multipart/form-data", "--x\r\n");
        FAIL() << "no exception";
    } catch (const Exception& exception) {
        // This exception carries a message but a null type, so code that handles it must not
        // assume a type string.
        EXPECT_EQ(exception.type(), nullptr);
        EXPECT_STREQ(exception.comment(), "VForm::ParseMimeInput no boundary attribute of Content-Type");
    }
}

// Every prefix of a body and some byte flips: no part reads outside the body.
TEST(MultipartReader, CutAndDamagedBodiesStayInsideTheBuffer) {
    std::string body = part("name=\"a\"", "1") + part("name=\"f\"; filename=\"x\"", std::string("\0\r\n", 3)) + "--XyZ--\r\n";
    // Runs from the empty body to the whole one. The size bound holds for honest parts because the
    // brackets and "=" added for display are far fewer than the boundary and header bytes left
    // out.
    for (size_t length = 0; length <= body.size(); ++length)
        for (const std::string& shown : parts_of(type, body.substr(0, length)))
            EXPECT_LE(shown.size(), body.size());
    // Puts each of the bytes that steer the parsing at every position in turn. The parts are
    // dropped, since damage may change them freely; the test fails if the reader throws or the
    // address checker stops a read.
    for (size_t at = 0; at < body.size(); ++at)
        for (char flip : {'\r', '\n', '"', '-', '\0'}) {
            std::string damaged = body;
            damaged[at] = flip;
            parts_of(type, damaged);
        }
}

const char* text_of(Value* value) { return value && value->to_string() ? value->to_string()->flatten() : "<none>"; }

TEST(MultipartForm, FieldsTablesAndFilesOfABody) {
    std::string body = part("name=\"a\"", "1\r\n2") + part("name=\"a\"", "3") +
                       part("name=\"up\"; filename=\"d:\\docs\\photo.jpg\"\r\nContent-Type: image/jpeg",
                            std::string("J\0G", 3)) +
                       part("name=\"up\"; filename=\"second.txt\"", "") + part("name=\"none\"; filename=\"\"", "") +
                       "--XyZ--\r\n";
    Charset_context charsets;
    Cgi_request request_info = {};
    request_info.method = "POST";
    request_info.content_type = type.c_str();
    // The size is passed because the body contains a NUL inside "J\0G"; a copy that stopped there
    // would lose the later parts.
    request_info.post_data = safe_strdup(body.data(), body.size());
    request_info.post_size = body.size();
    VForm form(charsets, request_info);

    // Of two fields with the same name the first one is the element's value, and its CRLF has
    // become a single LF.
    EXPECT_STREQ(text_of(form.read_element(String("a", L_CLEAN))), "1\n2");
    // An empty filename with no data reads as an empty text field, not as a file.
    EXPECT_STREQ(text_of(form.read_element(String("none", L_CLEAN))), "");
    // The tables element keeps all values of a name, one row each: "1\r\n2" and "3" give two rows.
    // Files such as "up" get no table.
    Table* a_rows = form.read_element(String("tables", L_CLEAN))->to_hash()->get(String::Chars("a", 0))->to_table();
    ASSERT_NE(a_rows, nullptr);
    EXPECT_EQ(a_rows->count(), 2u);
    EXPECT_EQ(form.read_element(String("tables", L_CLEAN))->to_hash()->get(String::Chars("up", 0)), nullptr);

    // Two files were sent as "up"; the plain element is the first of them.
    VFile* first = dynamic_cast<VFile*>(form.read_element(String("up", L_CLEAN)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->data(), first->length()), std::string("J\0G", 3));
    EXPECT_TRUE(first->tainted());
    // The directory part of the sent name is cut off at the backslash: "d:\docs\photo.jpg" becomes
    // "photo.jpg".
    EXPECT_STREQ(text_of(first->fields().get(String::Chars("name", 0))), "photo.jpg");
    EXPECT_EQ(first->fields().get(String::Chars("size", 0))->to_int(), 3);
    // The part's own Content-Type header is not passed on as a field of the file.
    EXPECT_EQ(first->fields().get(String::Chars("content-type", 0)), nullptr);

    // Files of one name are keyed "0", "1" in the order sent, and "0" is the very object that the
    // plain element gave.
    HashStringValue* uploads = form.read_element(String("files", L_CLEAN))->to_hash()->get(String::Chars("up", 0))->to_hash();
    ASSERT_NE(uploads, nullptr);
    EXPECT_EQ(uploads->get(String::Chars("0", 0)), first);
    VFile* second = dynamic_cast<VFile*>(uploads->get(String::Chars("1", 0)));
    ASSERT_NE(second, nullptr);
    // A file with a name but no bytes is still a file; it is the empty filename of "none" that
    // keeps a part out of files.
    EXPECT_EQ(second->length(), 0u);
    EXPECT_EQ(form.read_element(String("files", L_CLEAN))->to_hash()->get(String::Chars("none", 0)), nullptr);
}

}  // namespace
