// The file form of a cached text: a 32-bit version (6), 4 reserved bytes, a
// 64-bit expiry in seconds since the epoch, then the text with its
// languages as a serialised String; little-endian throughout.
#ifndef ZORVEL_ENGINE_CACHE_FILE_H
#define ZORVEL_ENGINE_CACHE_FILE_H

#include <cstddef>
#include <cstdint>

#include "core/string.h"

// The whole file content for text expiring at expiry, in collected memory.
String::Serialized cache_file_image(const String& text, int64_t expiry);

// Reads a cache file's content. False, leaving text unusable, when the data
// is not a valid cache file: shorter than its header, another version, or
// a String part that does not deserialise (cut short, sizes that do not
// add up, unknown language letters). On success text holds the text (its
// body points into data, which must stay unchanged) and expiry its expiry.
bool read_cache_file(const char* data, size_t size, int64_t& expiry, String& text);

#endif
