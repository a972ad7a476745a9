// String: text together with the output language of each of its characters.
// Its text part, String::Chars, is a value of its own: the body rope with its
// cached key hash and cached byte length. Chars are the keys of the hash
// tables, the results of escaping and option texts. The languages part and the
// appends are built on top of this.
#ifndef ZORVEL_CORE_STRING_H
#define ZORVEL_CORE_STRING_H

#include <cstddef>
#include <cstdint>

#include "core/cord/cord.h"
#include "core/memory.h"

class String : public ZV_Allocated {
public:
    // The text of a String: a rope (null for the empty text) that never
    // changes once made, plus two caches that may be filled on any copy.
    class Chars {
    public:
        Chars() : body_(nullptr), hash_(0), length_(0) {}
        // A rope as it is: null, flat non-empty text or a node. An empty C
        // text is no rope; use the constructor with a length for C texts.
        explicit Chars(CORD body) : body_(body), hash_(0), length_(0) {}
        // Flat text of length bytes, not copied: it must stay unchanged in the
        // collected heap or static memory. length 0 takes strlen; a null or
        // empty text gives the empty Chars.
        Chars(const char* text, size_t length);

        CORD body() const { return body_; }
        bool is_empty() const { return !body_; }

        // Byte length: 0 when empty; for flat text strlen, computed once and
        // cached; for a node the rope's own length.
        size_t length() const;

        // The key hash of the body, computed once and cached; 0 stands for
        // "not computed", so a body whose hash is 0 is hashed at every call.
        uint32_t hash() const;

        // The body as one flat NUL-terminated text ("" when empty). A node is
        // flattened once and the flat copy becomes the body, with its length;
        // the text itself does not change.
        const char* flatten();

    private:
        CORD body_;
        mutable uint32_t hash_;
        mutable uint64_t length_;
    };

    // The empty String.
    String() {}

    const Chars& chars() const { return body_; }
    bool is_empty() const { return body_.is_empty(); }

private:
    Chars body_;
};

#endif
