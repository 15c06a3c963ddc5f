; echo: clears the first four text rows, then shows the character of every key pressed, left
; to right and row by row over those rows, until RETURN is pressed; then it returns.
;     vexo examples/echo.hex 100
; or load it and start it from the monitor's prompt with G100:
;     vexo examples/echo.hex
        org 0100h
start:  ld a, ' '
        ld b, 96            ; 4 rows of 24
        ld de, 0000h        ; E = column 0, D = row 0
        call 0BFEEh         ; character A, B times, from column E, row D
        ld de, 0000h
loop:   push de
        call 0BCFDh         ; wait for a key: A = its key value
        pop de
        cp 40               ; RETURN?
        ret z               ; back past the start: the run ends
        call 0BE56h         ; key value in A to its character
        or a
        jr z, loop          ; a key without a character
        call 0BE5Fh         ; character A at column E, row D (DE is kept)
        inc e
        ld a, e
        cp 24               ; past the last column?
        jr c, loop
        ld e, 0
        inc d
        ld a, d
        cp 4                ; past the fourth row (every model has four)?
        jr c, loop
        ld d, 0             ; start again at the top
        jr loop
