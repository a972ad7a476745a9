// The date class: MDate, the class object of date values, with the methods
// that make, move, format and tabulate dates.
#ifndef ZORVEL_CLASSES_DATA_DATE_CLASS_H
#define ZORVEL_CLASSES_DATA_DATE_CLASS_H

#include "engine/methoded.h"

class Call_params;
class Request;

class MDate : public Methoded {
public:
    MDate();
    // A date at the epoch without zone, for a constructor to set.
    Value* new_instance(Pool& pool) override;
};

// The process's date class object, made on first use.
MDate& date_class_object();

// ^date:calendar[rus|eng](year;month[;day]): a month table, or with a day
// the table of that day's week (date_calendar.cpp).
void date_calendar(Request& request, Call_params& params);

#endif
