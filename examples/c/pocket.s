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
