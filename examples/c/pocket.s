; The ROM routines of pocket.h. Arguments come on the stack behind the return address, a byte
; each for the characters and two for the pointers; the caller takes them off again.
        .module pocket
        .area   _CODE

_clear_screen::
        ld      a, #0x20            ; 144 blanks from the top left
        ld      b, #144
        ld      de, #0x0000
        jp      0xBFEE              ; character A, B times, from column E, row D

_print_at::
        ld      hl, #2
        add     hl, sp
        ld      e, (hl)             ; column
        inc     hl
        ld      d, (hl)             ; row
        inc     hl
        ld      a, (hl)
        inc     hl
        ld      h, (hl)
        ld      l, a                ; text
        ld      b, #0               ; its length, up to 255
        push    hl
1$:     ld      a, (hl)
        or      a, a
        jr      z, 2$
        inc     hl
        inc     b
        jr      nz, 1$
        dec     b
2$:     pop     hl
        ld      a, b
        or      a, a
        ret     z
        jp      0xBFF1              ; B characters from (HL), from column E, row D

_wait_key::
        call    0xBFCD              ; A = the key value
        ld      l, a
        ret

_draw_pattern::
        ld      hl, #2
        add     hl, sp
        ld      e, (hl)             ; column
        inc     hl
        ld      d, (hl)             ; row
        inc     hl
        ld      a, (hl)
        inc     hl
        ld      c, (hl)             ; dots, in CA for now
        inc     hl
        ld      b, (hl)             ; count
        ld      h, c
        ld      l, a
        ld      a, b
        or      a, a
        ret     z
        jp      0xBFD0              ; B dot columns from (HL) at column E, row D

_scan_key::
        push    ix                  ; the C code's frame pointer, whatever the routine leaves
        call    0xBE53              ; A = the key value, 0 for none
        pop     ix
        ld      l, a
        ret

_key_char::
        ld      hl, #2
        add     hl, sp
        ld      a, (hl)             ; the key value
        push    ix
        call    0xBE56              ; A = its character
        pop     ix
        ld      l, a
        ret

; The graphics routines are reached through the entry at 93CDh, the routine named by the three
; bytes behind the call: its bank, then its address. They take the first point in HL (x) and
; DE (y), the second at gr_end_x and gr_end_y, the mode at gr_mode.
gr_end_x = 0x7967
gr_end_y = 0x7969
gr_mode = 0x777F

_dot::
        ld      hl, #2
        add     hl, sp
        ld      e, (hl)
        inc     hl
        ld      d, (hl)             ; x
        inc     hl
        push    de
        ld      e, (hl)
        inc     hl
        ld      d, (hl)             ; y
        inc     hl
        ld      a, (hl)
        ld      (gr_mode), a
        pop     hl
        push    ix
        call    0x93CD
        .db     13
        .dw     0xC76E              ; a dot
        pop     ix
        ret

_line::
        call    two_points
        push    ix
        call    0x93CD
        .db     13
        .dw     0xC595              ; a line
        pop     ix
        ret

_box::
        call    two_points
        push    ix
        call    0x93CD
        .db     13
        .dw     0xC442              ; a box's outline
        pop     ix
        ret

; The arguments of line and box (x0, y0, x1, y1, mode) behind two return addresses: HL = x0,
; DE = y0, the second point and the mode in place.
two_points:
        ld      hl, #4
        add     hl, sp
        ld      e, (hl)
        inc     hl
        ld      d, (hl)             ; x0
        inc     hl
        push    de
        ld      e, (hl)
        inc     hl
        ld      d, (hl)             ; y0
        inc     hl
        push    de
        ld      c, (hl)
        inc     hl
        ld      b, (hl)
        inc     hl
        ld      (gr_end_x), bc
        ld      c, (hl)
        inc     hl
        ld      b, (hl)
        inc     hl
        ld      (gr_end_y), bc
        ld      a, (hl)
        ld      (gr_mode), a
        pop     de
        pop     hl
        ret
