; echo: clears the first four text rows, then shows the character of every key pressed, left
; to right and row by row over those rows, until RETURN is pressed; then it returns.
;     vexo examples/echo.hex 100
; or load it and start it from the monitor's prompt with G100:
;     vexo examples/echo.hex
; Hand-assembled: address and bytes of each instruction on the left.

                            ORG  0100h
0100  3E 20         START:  LD   A,' '
0102  06 60                 LD   B,96           ; 4 rows of 24
0104  11 00 00              LD   DE,0000h       ; E = column 0, D = row 0
0107  CD EE BF              CALL 0BFEEh         ; character A, B times, from column E, row D
010A  11 00 00              LD   DE,0000h
010D  D5            LOOP:   PUSH DE
010E  CD FD BC              CALL 0BCFDh         ; wait for a key: A = its key value
0111  D1                    POP  DE
0112  FE 28                 CP   40             ; RETURN?
0114  C8                    RET  Z              ; back past the start: the run ends
0115  CD 56 BE              CALL 0BE56h         ; key value in A to its character
0118  B7                    OR   A
0119  28 F2                 JR   Z,LOOP         ; a key without a character
011B  CD 5F BE              CALL 0BE5Fh         ; character A at column E, row D (DE is kept)
011E  1C                    INC  E
011F  7B                    LD   A,E
0120  FE 18                 CP   24             ; past the last column?
0122  38 E9                 JR   C,LOOP
0124  1E 00                 LD   E,0
0126  14                    INC  D
0127  7A                    LD   A,D
0128  FE 04                 CP   4              ; past the fourth row (every model has four)?
012A  38 E1                 JR   C,LOOP
012C  16 00                 LD   D,0            ; start again at the top
012E  18 DD                 JR   LOOP
