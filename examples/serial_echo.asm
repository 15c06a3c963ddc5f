; serial_echo: receives a line over the serial input, shows it, and sends it back over the
; serial output after "ECHO: ", ending in CR LF; then waits for a key. PC-G850 only (the serial
; routines are its own). Load at 0100h and start there, with the files to stream:
;     vexo -sio_in=line.txt -sio_out=reply.txt examples/serial_echo.hex 100
        org 0100h
start:  call 0BCE8h         ; open the serial port: new sessions both ways
        ld hl, line
        call 0BD15h         ; receive a line into (HL), ended by a 0; B = its length
        jr c, nothing       ; carry: the input had ended, nothing came
        ld a, b
        or a
        jr z, reply         ; an empty line: nothing to show
        ld de, 0000h        ; D = row 0, E = column 0
        call 0BFF1h         ; show B characters from (HL), which still points at the line
reply:  ld hl, prefix
        call 0BFB2h         ; send the 0-terminated text at (HL)
        ld hl, line
        call 0BFB2h
        ld hl, crlf
        call 0BFB2h
        call 0BCEBh         ; close: what was sent is in the output file
        ld hl, sent
        ld b, sent_end - sent
        jr prompt
nothing:
        ld hl, none
        ld b, none_end - none
prompt: ld de, 0500h        ; the bottom row, below a line of up to five rows
        call 0BFF1h
        call 0BCFDh         ; wait for a key, its key value in A
        ret                 ; back to whoever started us
prefix: db "ECHO: ", 0
crlf:   db 0Dh, 0Ah, 0
sent:   db "SENT BACK. PRESS A KEY"
sent_end:
none:   db "NO LINE. PRESS A KEY"
none_end:
line:                       ; 256 bytes past the program: the longest line stored, and its 0
