; greeting: clears the screen, prints two lines with the string service and waits for a key.
; Load at 0100h and start there:  vexo examples/greeting.hex 100
; or start it from the monitor's prompt with G100:  vexo examples/greeting.hex
        org 0100h
start:  ld a, ' '           ; clear the screen: 144 blanks fill six rows, and on the
        ld b, 144           ; four-row models they scroll on, blank
        ld de, 0000h
        call 0BFEEh         ; character A, B times, from column E, row D
        ld de, 0000h        ; D = row 0, E = column 0
        ld hl, greeting
        ld b, greeting_end - greeting
        call 0BFF1h         ; print B characters from (HL) at column E, row D
        ld de, 0200h        ; row 2, column 0
        ld hl, prompt
        ld b, prompt_end - prompt
        call 0BFF1h
        call 0BCFDh         ; wait for a key, its key value in A
        ret                 ; back to whoever started us
greeting:
        db "HELLO FROM VEXO!"
greeting_end:
prompt:
        db "PRESS ANY KEY"
prompt_end:
