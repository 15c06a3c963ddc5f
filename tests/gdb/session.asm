; The program the gdb session debugs: a call into a subroutine of its own, then a call of a
; routine vexo performs without ROM (BFEE, a character repeated on the LCD), and the stores
; that gdb looks at and watches.
        org 0100h
start:  ld hl, 7000h
        ld a, 5
        ld (hl), a
        call add_one            ; 0106
        ld a, '*'
        ld b, 3
        ld de, 0
        call 0BFEEh             ; 0110: B times the character A, at column E of row D
        ld a, 0AAh
        ld (7001h), a           ; 0115
        ret                     ; 0118: the final RET ends the run

        org 0120h
add_one:
        inc a
        ld (7002h), a
        ret
        end start
