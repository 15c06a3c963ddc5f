; echo: shows the character of every key pressed, left to right and row by row over the first
; four rows, until RETURN is pressed; then it returns.
;     vexo examples/echo.hex 100
; or load it and start it from the monitor:
;     vexo examples/echo.hex           then, at the prompt, G100 and RETURN
; Hand-assembled; address and bytes of each instruction on the left.

        ORG  0100h
0100  11 00 00      START:  LD   DE,0000h       ; E = column 0, D = row 0
0103  D5            LOOP:   PUSH DE
0104  CD FD BC              CALL 0BCFDh         ; wait for a key: A = its key value
0107  D1                    POP  DE
0108  FE 28                 CP   40             ; RETURN?
010A  C8                    RET  Z              ; back past the start: the run ends
010B  CD 56 BE              CALL 0BE56h         ; key value in A to its character
010E  B7                    OR   A
010F  28 F2                 JR   Z,LOOP         ; a key without a character
0111  CD 5F BE              CALL 0BE5Fh         ; character A at column E, row D (DE is kept)
0114  1C                    INC  E
0115  7B                    LD   A,E
0116  FE 18                 CP   24             ; past the last column?
0118  38 E9                 JR   C,LOOP
011A  1E 00                 LD   E,0
011C  14                    INC  D
011D  7A                    LD   A,D
011E  FE 04                 CP   4              ; past the fourth row (every model has four)?
0120  38 E1                 JR   C,LOOP
0122  16 00                 LD   D,0            ; start again at the top
0124  18 DD                 JR   LOOP
