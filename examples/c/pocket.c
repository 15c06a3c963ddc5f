// The parts of pocket.h written in C.
#include "pocket.h"

unsigned char print_number(unsigned char column, unsigned char row, int value) {
    char text[7]; // "-32768" and its 0
    unsigned char i = 6;
    // The magnitude as unsigned, so that -32768 has one too.
    unsigned int n = value < 0 ? 0u - (unsigned int)value : (unsigned int)value;
    text[6] = 0;
    do {
        text[--i] = (char)('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (value < 0) text[--i] = '-';
    print_at(column, row, text + i);
    return (unsigned char)(6 - i);
}
