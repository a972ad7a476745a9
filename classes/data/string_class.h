// MString: the class object of text values (string). Void values reach its
// methods too, through the void class that derives from it. The number
// classes share its format handler.
#ifndef ZORVEL_CLASSES_DATA_STRING_CLASS_H
#define ZORVEL_CLASSES_DATA_STRING_CLASS_H

#include "engine/methoded.h"

class Call_params;
class Request;

class MString : public Methoded {
public:
    MString();
};

// The process's string class, made on the first call.
MString& string_class_object();

// The format method of string, int and double: parameter 0 is the format
// (code or a value with text), self's number the value to format; the
// outcome is written as clean text into the current write context.
void format_method(Request& request, Call_params& params);

#endif
