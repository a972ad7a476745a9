// Reading numbers from text: the one conversion of strings to numbers used by
// string values, method parameters, table cells and SQL results. Decimal and
// "0x" hexadecimal forms, never octal; anything but white space after the
// number is a "number.format" error.
#ifndef ZORVEL_CORE_NUMBER_TEXT_H
#define ZORVEL_CORE_NUMBER_TEXT_H

class String;

// The number in text. Null, empty or white-space-only text gives 0. Leading
// white space and one "-" or "+" are taken; "0x"/"0X" reads hexadecimal
// (saturating at 2^63 - 1), otherwise leading zeros are skipped and the rest is
// read by strtod. Throws "number.format" when anything but white space follows:
// with problem_source as the exception's source and "invalid number (double)",
// or, without one, "'<rest>' is invalid number (double)" where rest is the text
// after the sign and the skipped zeros.
double text_to_double(const char* text, const String* problem_source);

// The same for integers, read by strtol; the low 32 bits of the value are kept
// (no overflow error). The messages say "(int)".
int text_to_int(const char* text, const String* problem_source);

#endif
