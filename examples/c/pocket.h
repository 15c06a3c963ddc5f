// The PC-G850's ROM routines as C functions; vexo performs them itself without ROM images.
#ifndef POCKET_H
#define POCKET_H

// Clears the screen.
void clear_screen(void) __sdcccall(0);
// Prints text (up to its 0) from column, row on; rows count from 0 at the top.
void print_at(unsigned char column, unsigned char row, const char *text) __sdcccall(0);
// Waits until a key is pressed; its key value.
unsigned char wait_key(void) __sdcccall(0);
// Draws count dot columns (bit 0 on top) from dots at column, row.
void draw_pattern(unsigned char column, unsigned char row, const unsigned char *dots,
                  unsigned char count) __sdcccall(0);

#endif
