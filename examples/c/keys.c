// keys: a C program for SDCC. It draws a frame with a line under its title and shows each key
// pressed, looking at the keyboard without waiting: its key value, its character and how many
// keys came, until RETURN.
#include "pocket.h"

void main(void) {
    unsigned char last = KEY_NONE, key, count = 0;
    char typed[2] = {0, 0};
    clear_screen();
    box(0, 0, 143, 47, DOT_SET);
    print_at(1, 1, "KEYS, RETURN ENDS");
    line(6, 16, 137, 16, DOT_SET);
    dot(140, 12, DOT_SET);
    for (;;) {
        key = scan_key();
        if (key == last) continue; // still held, or still none
        last = key;
        if (key == KEY_NONE) continue;
        if (key == KEY_RETURN) break;
        ++count;
        print_at(1, 3, "VALUE      CHAR   ");
        print_number(7, 3, key);
        typed[0] = key_char(key);
        print_at(17, 3, typed);
        print_at(1, 4, "COUNT");
        print_number(7, 4, count);
    }
}
