; shapes: a frame round the screen, its two diagonals and an inverted filled box. On the
; PC-G850 and the PC-G815 they are drawn through the graphics entry, each call to 93CDh
; followed by the routine's selector: its bank, then its address. The PC-E200 has no graphics
; routines: there the program sets the dots in a copy of the screen of its own and draws that
; with the dot-pattern routine.
; Load at 0100h and start there:  vexo examples/shapes.hex 100  (with -machine=e200, g815 or g850)
gr_end_x:    equ 7967h
gr_end_y:    equ 7969h
gr_mode:     equ 777Fh
gr_mode_alt: equ 7F0Fh      ; the dot mode of the PC-G815's filled box
        org 0100h
start:  call which_model    ; A = 0 PC-E200, 1 PC-G815, 2 PC-G850
        cp 2
        jr z, g850
        or a
        jr nz, g815
        call e200
        jr wait
g850:   ld hl, 47           ; the bottom dot row
        call outline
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
        dw 0C4CBh           ; filled box (HL, DE)-(gr_end_x, gr_end_y)
        jr wait
g815:   ld hl, 31
        call outline
        ld a, 2
        ld (gr_mode_alt), a ; dots are inverted
        ld hl, 83
        ld (gr_end_x), hl
        ld hl, 23
        ld (gr_end_y), hl
        ld hl, 60
        ld de, 8
        call 93CDh
        db 13
        dw 0C532h           ; filled box
wait:   call 0BCFDh         ; wait for a key
        ret

; The frame and the diagonals through the graphics entry, dots set; HL = the bottom dot row.
outline:
        ld (bottom), hl
        ld (gr_end_y), hl
        ld a, 1
        ld (gr_mode), a     ; dots are set
        ld hl, 143
        ld (gr_end_x), hl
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
        ld de, (bottom)
        call 93CDh
        db 13
        dw 0C595h
        ret

; The PC-E200's 120 x 32 dots, drawn into `screen` (four rows of 120 dot columns, bit 0 on top)
; and then copied to the LCD a text row at a time. Its cells show seven dot rows of each eight,
; so the frame's bottom line is row 30.
e200:   ld hl, screen       ; the copy starts blank
        ld de, screen + 1
        ld bc, 479
        ld (hl), 0
        ldir
        xor a
        ld (mode), a        ; dots are set
        ld c, 0             ; the top and bottom lines
frame_x:
        ld b, 0
        call plot
        ld b, 30
        call plot
        inc c
        ld a, c
        cp 120
        jr nz, frame_x
        ld b, 0             ; the left and right columns
frame_y:
        ld c, 0
        call plot
        ld c, 119
        call plot
        inc b
        ld a, b
        cp 31
        jr nz, frame_y
        ld b, 0             ; from the top left, going down
        ld e, 1
        call diagonal
        ld b, 30            ; from the bottom left, going up
        ld e, 0FFh
        call diagonal
        ld a, 1
        ld (mode), a        ; dots are inverted
        ld b, 8             ; the box (48, 8)-(71, 23)
box_y:  ld c, 48
box_x:  call plot
        inc c
        ld a, c
        cp 72
        jr nz, box_x
        inc b
        ld a, b
        cp 24
        jr nz, box_y
        ld hl, screen       ; the copy onto the LCD
        ld d, 0
show:   ld e, 0
        ld b, 120
        push hl
        push de
        call 0BFD0h         ; B dot columns from (HL) at column E, row D
        pop de
        pop hl
        ld bc, 120
        add hl, bc
        inc d
        ld a, d
        cp 4
        jr nz, show
        ret

; A line across the copy, a dot in every column, from row B at the left; each time the error
; passes the width the row moves by E (1 down, FFh up). Starting at half the width spreads the
; 30 steps evenly over the 119 columns.
diagonal:
        ld c, 0
        ld d, 59
diag_x: call plot
        ld a, d
        add a, 30
        ld d, a
        cp 119
        jr c, diag_next
        sub 119
        ld d, a
        ld a, b
        add a, e
        ld b, a
diag_next:
        inc c
        ld a, c
        cp 120
        jr nz, diag_x
        ret

; Sets (mode 0) or inverts (mode 1) the dot at column C, row B of the copy; keeps BC, DE, HL.
plot:   push bc
        push de
        push hl
        ld hl, screen
        ld de, 120
        ld a, b
        and 18h             ; the text row, times 8
        jr z, plot_column
plot_row:
        add hl, de
        sub 8
        jr nz, plot_row
plot_column:
        ld e, c
        add hl, de          ; D is 0: HL = the dot column's byte
        ld a, b
        and 7
        ld b, a
        ld a, 1
        jr z, plot_bit
plot_shift:
        add a, a
        djnz plot_shift
plot_bit:
        ld b, a
        ld a, (mode)
        or a
        ld a, b
        jr nz, plot_invert
        or (hl)
        jr plot_store
plot_invert:
        xor (hl)
plot_store:
        ld (hl), a
        pop hl
        pop de
        pop bc
        ret

; A = 0 on the PC-E200, 1 on the PC-G815, 2 on the PC-G850. Only the PC-G850 has a fifth text
; row, and the dot-pattern routine copies nothing to a row the screen lacks (B is then left as
; it was). The PC-G815's graphics entry 9490h returns behind the three selector bytes after the
; call; on the PC-E200 that address returns at once and the bytes run as LD A,1 and NOP.
which_model:
        ld de, 0400h        ; row 4, column 0
        ld hl, blank
        ld b, 1
        call 0BFD0h
        ld a, b
        or a
        ld a, 2
        ret z
        xor a
        call 9490h
        db 3Eh, 01h, 00h    ; LD A,1 and NOP, unless skipped
        xor 1
        ret

blank:  db 0
bottom: dw 0
mode:   db 0
screen: ds 480
