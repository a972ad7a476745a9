// Real file names: the whole name escaped in the file-spec language, and the
// refusal of names holding a NUL byte or a tainted ".." segment.
#include "core/file_spec.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cord/cord.h"
#include "core/string.h"
#include "string_test_support.h"
#include "thrown_exception.h"

namespace {

struct Name_case {
    const char* what;
    std::vector<Text_run> runs;
    const char* expected;  // null: refused
};

std::ostream& operator<<(std::ostream& out, const Name_case& c) { return out << c.what; }

class FileSpecName : public ::testing::TestWithParam<Name_case> {};

TEST_P(FileSpecName, RealNameOrRefusal) {
    const Name_case& c = GetParam();
    String& name = string_of(c.runs);
    if (c.expected) {
        EXPECT_STREQ(file_spec_name(name), c.expected);
        return;
    }
    Exception e = thrown_exception([&] { file_spec_name(name); });
    EXPECT_STREQ(e.type(), "file.access");
    EXPECT_EQ(e.source(), &name);
    EXPECT_NE(std::string(e.comment()).find("'..'"), std::string::npos) << e.comment();
}

const Name_case name_cases[] = {
    {"whole_name_escaped", {{"c:/dir/", L_CLEAN}, {"a?b*.txt", L_TAINTED}}, "c_3A/dir/a_3Fb_2A.txt"},
    {"clean_parent_allowed", {{"../lib/", L_CLEAN}, {"x.z", L_TAINTED}}, "../lib/x.z"},
    {"tainted_dots_inside_segment_allowed", {{"d/", L_CLEAN}, {"...", L_TAINTED}, {"/", L_CLEAN}, {"a..b/..c", L_TAINTED}},
     "d/.../a..b/..c"},
    {"tainted_dots_before_clean_text_allowed", {{"d/", L_CLEAN}, {"..", L_TAINTED}, {"x", L_CLEAN}}, "d/..x"},
    {"untainted_parent_is_the_scripts", {{"d/", L_CLEAN}, {"..", L_AS_IS}}, "d/.."},
    {"empty_name", {}, ""},

    {"tainted_parent_in_the_middle", {{"data/", L_CLEAN}, {"../etc/passwd", L_TAINTED}}, nullptr},
    {"tainted_parent_at_the_end", {{"data/", L_CLEAN}, {"a/..", L_TAINTED}}, nullptr},
    {"tainted_parent_alone", {{"..", L_TAINTED}}, nullptr},
    {"parent_half_tainted", {{"data/.", L_CLEAN}, {".", L_TAINTED}, {"/x", L_CLEAN}}, nullptr},
    {"tainted_parent_after_clean_slash", {{"data/", L_CLEAN}, {"..", L_TAINTED}, {"/x", L_CLEAN}}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(FileSpec, FileSpecName, ::testing::ValuesIn(name_cases),
                         [](const ::testing::TestParamInfo<Name_case>& info) { return info.param.what; });

// A NUL can stand in a name only where a computed rope leaf makes it; the
// name is refused rather than cut short at it.
TEST(FileSpecNul, NameHoldingNulIsRefused) {
    static const char text[] = "ok.txt\0/etc/passwd";
    CORD rope = CORD_from_fn([](size_t i, void*) { return text[i]; }, nullptr, sizeof text - 1);
    String name(String::Chars(rope), L_TAINTED);
    Exception e = thrown_exception([&] { file_spec_name(name); });
    EXPECT_STREQ(e.type(), "file.access");
    EXPECT_EQ(e.source(), &name);
}

}  // namespace
