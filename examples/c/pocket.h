// The PC-G850's ROM routines as C functions; vexo performs them itself without ROM images.
// Text positions count columns from 0 at the left and rows from 0 at the top; dots count from
// 0 at the top left too, 144 x 48 of them.
#ifndef POCKET_H
#define POCKET_H

// Clears the screen.
void clear_screen(void) __sdcccall(0);
// Prints text (up to its 0) from column, row on.
void print_at(unsigned char column, unsigned char row, const char *text) __sdcccall(0);
// Prints value in decimal from column, row on, a "-" before a negative one; the columns it took.
unsigned char print_number(unsigned char column, unsigned char row, int value);
// Waits until a key is pressed; its key value (the KEY_ names below).
unsigned char wait_key(void) __sdcccall(0);
// Looks at the keyboard without waiting: the key value of the key held down, 0 when none.
unsigned char scan_key(void) __sdcccall(0);
// The character a key value types (capitals while CAPS is on), 0 for a key that types none.
char key_char(unsigned char key) __sdcccall(0);
// Draws count dot columns (bit 0 on top) from dots at column, row.
void draw_pattern(unsigned char column, unsigned char row, const unsigned char *dots,
                  unsigned char count) __sdcccall(0);

// What dot, line and box do to the dots they touch.
#define DOT_CLEAR 0
#define DOT_SET 1
#define DOT_INVERT 2
// One dot at x, y.
void dot(int x, int y, unsigned char mode) __sdcccall(0);
// A line from x0, y0 to x1, y1, both ends included.
void line(int x0, int y0, int x1, int y1, unsigned char mode) __sdcccall(0);
// The outline of the box with corners x0, y0 and x1, y1.
void box(int x0, int y0, int x1, int y1, unsigned char mode) __sdcccall(0);

// Key values, as wait_key and scan_key give them: the keyboard's matrix, eight keys a strobe
// line; with SHIFT held the value has 0x80 added.
#define KEY_NONE 0
// line 0
#define KEY_OFF 1
#define KEY_Q 2
#define KEY_W 3
#define KEY_E 4
#define KEY_R 5
#define KEY_T 6
#define KEY_Y 7
#define KEY_U 8
// line 1
#define KEY_A 9
#define KEY_S 10
#define KEY_D 11
#define KEY_F 12
#define KEY_G 13
#define KEY_H 14
#define KEY_J 15
#define KEY_K 16
// line 2
#define KEY_Z 17
#define KEY_X 18
#define KEY_C 19
#define KEY_V 20
#define KEY_B 21
#define KEY_N 22
#define KEY_M 23
#define KEY_COMMA 24
// line 3
#define KEY_BASIC 25
#define KEY_TEXT 26
#define KEY_CAPSLOCK 27
#define KEY_KANA 28
#define KEY_TAB 29
#define KEY_SPACE 30
#define KEY_DOWN 31
#define KEY_UP 32
// line 4
#define KEY_LEFT 33
#define KEY_RIGHT 34
#define KEY_ANS 35
#define KEY_0 36
#define KEY_POINT 37
#define KEY_EQUALS 38
#define KEY_PLUS 39
#define KEY_RETURN 40
// line 5
#define KEY_L 41
#define KEY_SEMICOLON 42
#define KEY_CONST 43
#define KEY_1 44
#define KEY_2 45
#define KEY_3 46
#define KEY_MINUS 47
#define KEY_M_PLUS 48
// line 6
#define KEY_I 49
#define KEY_O 50
#define KEY_INSERT 51
#define KEY_4 52
#define KEY_5 53
#define KEY_6 54
#define KEY_MULTIPLY 55
#define KEY_RCM 56
// line 7
#define KEY_P 57
#define KEY_BACKSPACE 58
#define KEY_PI 59
#define KEY_7 60
#define KEY_8 61
#define KEY_9 62
#define KEY_DIVIDE 63
#define KEY_CLOSE 64 /* ) */
// line 8
#define KEY_NPR 65
#define KEY_DEG 66
#define KEY_SQR 67
#define KEY_SQU 68
#define KEY_POWER 69 /* ^ */
#define KEY_OPEN 70  /* ( */
#define KEY_RCP 71
#define KEY_MDF 72
// line 9
#define KEY_2NDF 73
#define KEY_SIN 74
#define KEY_COS 75
#define KEY_LN 76
#define KEY_LOG 77
#define KEY_TAN 78
#define KEY_FE 79
#define KEY_CLS 80
// outside the matrix
#define KEY_ON 81
#define KEY_SEVERAL 82 /* more than one key at once */
#define KEY_SHIFTED 0x80

#endif
