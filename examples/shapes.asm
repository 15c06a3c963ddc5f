; shapes: a frame, two diagonals and a filled box through the PC-G850's graphics entry.
; Each call to 93CDh is followed by the routine's selector: its bank, then its address.
; Load at 0100h and start there:  vexo -machine=g850 examples/shapes.hex 100
gr_end_x: equ 7967h
gr_end_y: equ 7969h
gr_mode:  equ 777Fh
        org 0100h
start:  ld a, 1
        ld (gr_mode), a     ; dots are set
        ld hl, 143          ; frame round the whole screen
        ld (gr_end_x), hl
        ld hl, 47
        ld (gr_end_y), hl
        ld hl, 0
        ld de, 0
        call 93CDh
        db 13
        dw 0C442h           ; box (HL, DE)-(gr_end_x, gr_end_y)
        ld hl, 0            ; diagonal from the top left
        ld de, 0
        call 93CDh
        db 13
        dw 0C595h           ; line
        ld hl, 0            ; diagonal from the bottom left to the top right
        ld (gr_end_y), hl
        ld de, 47
        call 93CDh
        db 13
        dw 0C595h
        ld a, 2
        ld (gr_mode), a     ; dots are inverted
        ld hl, 83
        ld (gr_end_x), hl
        ld hl, 31
        ld (gr_end_y), hl
        ld hl, 60
        ld de, 16
        call 93CDh
        db 13
        dw 0C4CBh           ; filled box
        call 0BCFDh         ; wait for a key
        ret
