// The match method of the string class: searching with a regular
// expression into a table of matches (or their count), and replacing
// matches with the text of code or a string.
#ifndef ZORVEL_CLASSES_DATA_STRING_MATCH_H
#define ZORVEL_CLASSES_DATA_STRING_MATCH_H

class Call_params;
class Request;

// ^s.match[pattern;options;replacement;default]: one to four parameters.
void string_match(Request& request, Call_params& params);

#endif
