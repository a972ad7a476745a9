// MJson: the class object of json, whose methods turn JSON text into script
// values (parse) and any value into JSON text (string). It has no instances.
#ifndef ZORVEL_CLASSES_DATA_JSON_CLASS_H
#define ZORVEL_CLASSES_DATA_JSON_CLASS_H

#include "engine/methoded.h"

class MJson : public Methoded {
public:
    MJson();
};

// The process's json class, made on the first call.
MJson& json_class();

#endif
