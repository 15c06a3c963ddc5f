// hello: a C program for SDCC. It greets, draws a smiling face beside the greeting, counts the
// keys pressed until RETURN and then returns.
#include "pocket.h"

#define KEY_RETURN 40

static const unsigned char face[8] = {0x3C, 0x42, 0x95, 0xA1, 0xA1, 0x95, 0x42, 0x3C};
static char count_text[] = "KEYS: 0  ";
static unsigned char keys;

static void show_count(void) {
    unsigned char n = keys, i = 6;
    if (n >= 100) {
        count_text[i++] = '0' + n / 100;
        n %= 100;
        count_text[i++] = '0' + n / 10;
    } else if (n >= 10) {
        count_text[i++] = '0' + n / 10;
    }
    count_text[i++] = '0' + n % 10;
    count_text[i] = 0;
    print_at(0, 2, count_text);
}

void main(void) {
    clear_screen();
    print_at(0, 0, "HELLO FROM C!");
    draw_pattern(14, 0, face, sizeof face);
    print_at(0, 3, "RETURN ENDS");
    show_count();
    while (wait_key() != KEY_RETURN) {
        ++keys;
        show_count();
    }
}
