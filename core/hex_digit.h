// The value of a hexadecimal digit byte, for the decoders of percent escapes.
#ifndef ZORVEL_CORE_HEX_DIGIT_H
#define ZORVEL_CORE_HEX_DIGIT_H

// 0 to 15 for "0"-"9", "A"-"F" and "a"-"f"; -1 for any other byte.
inline int hex_digit_value(unsigned char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

#endif
