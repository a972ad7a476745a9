// The real file name of a file name String, with the two checks that make a
// name from outside safe to open: no NUL byte, no tainted ".." segment.
#include "core/file_spec.h"

#include <cstring>

#include "core/exception.h"
#include "core/memory.h"
#include "core/string.h"

namespace {

// The letters of the characters of name, one per byte.
const char* letters_of(const String& name, size_t length) {
    // One letter per byte, so that letters[i] describes text[i] and both can be indexed alike.
    char* letters = safe_malloc_text(length + 1);
    char* out = letters;
    // The callback gets the address of out and moves it on past each run: runs of 3 and 2 bytes
    // fill positions 0 to 2 and 3 to 4.
    name.langs().for_each_run(
        length,
        [](char letter, size_t count, void* data) {
            char*& at = *static_cast<char**>(data);
            memset(at, letter, count);
            at += count;
            return 0;
        },
        &out);
    letters[length] = 0;
    return letters;
}

// Whether the segment [begin, end) of text is ".." with a tainted character.
bool is_tainted_parent(const char* text, const char* letters, size_t begin, size_t end) {
    if (end - begin != 2 || text[begin] != '.' || text[begin + 1] != '.')
        return false;
    // One tainted dot is enough, so a script's "." followed by a "." from outside is caught as
    // well.
    return letters[begin] == L_TAINTED || letters[begin + 1] == L_TAINTED;
}

bool has_tainted_parent_segment(const String& name, const char* text, size_t length) {
    const char* letters = letters_of(name, length);
    size_t begin = 0;
    // Running i up to length itself also tests the last segment, which has no slash after it.
    // "a/../b" is tested as [0,1), [2,4) and [5,6).
    for (size_t i = 0; i <= length; i++) {
        if (i < length && text[i] != '/')
            continue;
        if (is_tainted_parent(text, letters, begin, i))
            return true;
        begin = i + 1;
    }
    return false;
}

bool has_tainted_url(const String& name, const char* text, size_t length) {
    const char* letters = nullptr;
    for (const char* at = strstr(text, "://"); at; at = strstr(at + 1, "://")) {
        // The letters are built at the first "://" found, so a name without one costs only the
        // search.
        if (!letters)
            letters = letters_of(name, length);
        size_t begin = static_cast<size_t>(at - text);
        // Any one of the three characters being tainted counts, wherever the others came from.
        for (size_t i = begin; i < begin + 3; i++)
            if (letters[i] == L_TAINTED)
                return true;
    }
    return false;
}

const char* escaped_name(const String& name) {
    String::Chars real = String::escape_forced(name, L_FILE_SPEC);
    return CORD_to_const_char_star(real.body(), real.length());
}

}  // namespace

const char* file_spec_name(const String& name) {
    size_t length = name.byte_length();
    if (!length)
        return "";
    const char* text = CORD_to_const_char_star(name.body(), length);
    // strlen stops at the first NUL, so a shorter result reveals one inside the name. This must
    // come before the segment test and the escaping.
    if (strlen(text) != length)
        throw Exception("file.access", &name, "file name contains a zero byte");
    // Tested on the unescaped text, whose byte positions match the letters.
    if (has_tainted_parent_segment(name, text, length))
        throw Exception("file.access", &name, "tainted '..' in file name is not allowed, actual filename '%s'",
                        escaped_name(name));
    return escaped_name(name);
}

void refuse_tainted_url(const String& name) {
    size_t length = name.byte_length();
    if (!length)
        return;
    const char* text = CORD_to_const_char_star(name.body(), length);
    if (has_tainted_url(name, text, length))
        throw Exception("file.access", &name, "tainted '://' in file name is not allowed, actual filename '%s'",
                        escaped_name(name));
}
