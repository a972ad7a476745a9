// The reader of "multipart/form-data" request bodies: it finds the parts
// between the boundaries of the content type and hands each named form-data
// part to a receiver. Every search is bounded by the body's length, since
// uploads hold NUL bytes; nothing is copied.
#ifndef ZORVEL_CLASSES_WEB_MULTIPART_READER_H
#define ZORVEL_CLASSES_WEB_MULTIPART_READER_H

#include <cstddef>

// One named part. The texts point into the body and are not NUL-terminated.
struct Multipart_part {
    const char* name;
    size_t name_length;
    // Null when the part has no " filename=" attribute.
    const char* file_name;
    size_t file_name_length;
    const char* data;
    size_t data_length;
};

class Multipart_receiver {
public:
    virtual ~Multipart_receiver() {}
    virtual void part(const Multipart_part& part) = 0;
};

// Reads body (length bytes) as a multipart body of content_type, calling
// receiver for every part whose header block holds "content-disposition:
// form-data" and a name, in order. The boundary is found anywhere, whatever
// the letter case; an empty boundary gives no part. A part's data run from
// after its header block up to the "--" and the line break (CR LF or LF)
// before the next boundary. A part whose header block does not end before
// the next boundary is skipped; reading ends at the last boundary, at a part
// without a following boundary, or at a body cut inside a header block.
// Raises (no type) "VForm::ParseMimeInput no boundary attribute of
// Content-Type" when content_type has no "boundary=".
void read_multipart(const char* content_type, const char* body, size_t length, Multipart_receiver& receiver);

#endif
