// MFile: the file class, whose values are VFile. Its methods read, make,
// save and manage files and directories, work on file names as text, encode
// and digest contents, fill file values from SQL and run child processes.
#ifndef ZORVEL_CLASSES_WEB_FILE_CLASS_H
#define ZORVEL_CLASSES_WEB_FILE_CLASS_H

#include "engine/methoded.h"

class MFile : public Methoded {
public:
    MFile();

    // An empty file value for a constructor to fill.
    Value* new_instance(Pool& pool) override;
};

// The process's file class, made on the first call; it also sets file_class.
MFile& file_class_object();

#endif
