; charset: shows the character set, codes 10h-9Fh on the first page and A0h-FFh on the second;
; a key turns the page.
; Load at 0100h and start there:  vexo examples/charset.hex 100
        org 0100h
start:  ld c, 10h
        call page
        call 0BCFDh         ; wait for a key
        ld c, 0A0h
        call page
        call 0BCFDh
        ret
; Clears the screen, then draws the codes from C on, 24 a row, until six rows are full or
; code FFh has been drawn.
page:   push bc
        ld a, ' '
        ld b, 144
        ld de, 0000h
        call 0BFEEh         ; draw A B times from column E, row D
        pop bc
        ld d, 0
row:    ld e, 0
column: push bc
        push de
        ld a, c
        call 0BE5Fh         ; draw A at column E, row D
        pop de
        pop bc
        inc c
        ret z               ; past FFh
        inc e
        ld a, e
        cp 24
        jr nz, column
        inc d
        ld a, d
        cp 6
        jr nz, row
        ret
