; charset: shows the character set from code 10h on, 24 codes a row on every row of the screen
; (six on the PC-G850, four on the PC-E200 and the PC-G815); a key turns the page, and the key
; after the page with code FFh ends the program.
; Load at 0100h and start there:  vexo examples/charset.hex 100
        org 0100h
start:  call text_rows
        ld (rows), a
        ld c, 10h
next:   call page           ; carry: code FFh has been drawn
        push af
        push bc
        call 0BCFDh         ; wait for a key
        pop bc
        pop af
        jr nc, next
        ret
; Clears the screen, then draws the codes from C on, 24 a row, until the rows are full (carry
; clear, C the next code) or code FFh has been drawn (carry set).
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
        scf
        ret z               ; past FFh
        inc e
        ld a, e
        cp 24
        jr nz, column
        inc d
        ld a, (rows)
        cp d
        jr nz, row
        or a                ; carry clear: more to come
        ret
; A = the text rows of the screen. Only the PC-G850 has a fifth row, and the dot-pattern routine
; copies nothing to a row the screen lacks: B is then left as it was.
text_rows:
        ld de, 0400h        ; row 4, column 0
        ld hl, blank
        ld b, 1
        call 0BFD0h         ; B dot columns from (HL) at column E, row D
        ld a, b
        or a
        ld a, 6
        ret z
        ld a, 4
        ret
blank:  db 0
rows:   db 0
