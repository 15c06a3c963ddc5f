; title: an inverted title. The label is drawn as text, read back off the LCD as dot columns,
; inverted byte by byte and drawn again; below it a line in plain text. Waits for a key, then
; returns. PC-G850.
; Load at 0100h and start there:  vexo examples/title.hex 100
buffer: equ 0200h           ; the label's dot columns, six a character
column: equ 3
        org 0100h
start:  ld de, column       ; D = row 0, E = column 3
        ld hl, title
        ld b, title_end - title
        call 0BFF1h         ; print B characters from (HL) at column E, row D
        ld de, column
        ld hl, buffer
        ld b, (title_end - title) * 6
        call 0BD00h         ; read B dot columns at column E, row D into (HL) onwards
        ld hl, buffer
        ld b, (title_end - title) * 6
invert: ld a, (hl)
        cpl                 ; dark dots clear, clear dots dark
        ld (hl), a
        inc hl
        djnz invert
        ld de, column
        ld hl, buffer
        ld b, (title_end - title) * 6
        call 0BFD0h         ; draw B dot columns from (HL) at column E, row D
        ld de, 0200h        ; row 2, column 0
        ld hl, line
        ld b, line_end - line
        call 0BFF1h
        call 0BFCDh         ; wait for a key, its key value in A
        ret
title:
        db "  INVERTED TITLE  "
title_end:
line:
        db "DRAWN, READ, INVERTED"
line_end:
