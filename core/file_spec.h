// The real file name: the one form of a file name String that the file layer
// hands to system calls and reports in its messages.
#ifndef ZORVEL_CORE_FILE_SPEC_H
#define ZORVEL_CORE_FILE_SPEC_H

class String;

// The whole of name escaped in the file-spec language, whatever the languages
// of its parts, as one flat NUL-terminated text ("" for the empty name).
// Raises "file.access" with name as source when the name holds a NUL byte
// (it would cut the name short at the system call) or a path segment ".."
// that has a tainted character (outside input must not climb out of the
// directory the script names); a clean ".." is the script's own and passes.
const char* file_spec_name(const String& name);

// Raises "file.access" with name as source when a "://" of the name has a
// tainted character: outside input must not turn a file name into a URL.
void refuse_tainted_url(const String& name);

#endif
