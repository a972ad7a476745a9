// The dependency set of a stylesheet compile: while the stylesheet cache
// compiles a stylesheet, the XML input handlers record the name of every
// file they read for it, so that the cache can later tell from those files'
// modification times whether the compiled stylesheet is out of date. A
// resource whose changes cannot be followed (a name of another URL scheme,
// a document fetched over HTTP) abandons the set.
//
// Collections nest: a "zorvel://" method run while one stylesheet compiles
// may compile another. Each begin sets the running collection aside and
// each end puts it back, so the outer one goes on recording.
#ifndef ZORVEL_CORE_XML_DEPENDENCIES_H
#define ZORVEL_CORE_XML_DEPENDENCIES_H

#include "core/hash.h"

// File name to true.
typedef HashString<bool> Xml_dependencies;

// A new empty set (5 buckets) becomes the running collection; the one that
// ran before is kept aside until the matching end.
void collect_dependencies_begin();
// The running set, or null when it was abandoned; the collection set aside
// by the matching begin runs again (none when there was none).
Xml_dependencies* collect_dependencies_end();

// Used by the input handlers.

// Adds the name to the running set, when there is one.
void xml_record_dependency(const String& name);
// The running collection gives up: its end gives null. Collections set
// aside go on.
void xml_abandon_dependencies();

#endif
