// Capitalisation of header names: upper case at the start and after "-", "_"
// and space, lower case elsewhere ("content-type" gives "Content-Type").
#ifndef ZORVEL_CORE_HEADER_NAME_H
#define ZORVEL_CORE_HEADER_NAME_H

bool is_capitalized_header_name(const char* name);

// The name itself when null or already capitalised, else a capitalised copy in
// collected memory.
const char* capitalize_header_name(const char* name);

#endif
