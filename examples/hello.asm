; hello: prints HELLO at the top left of the LCD, waits for a key and returns.
; Runs without ROM images (the ROM's services are performed by vexo):
;     vexo examples/hello.hex 100
; Hand-assembled; address and bytes of each instruction on the left.

        ORG  0100h
0100  21 0F 01      START:  LD   HL,TEXT        ; the characters
0103  11 00 00              LD   DE,0000h       ; E = column 0, D = row 0
0106  06 05                 LD   B,5            ; five of them
0108  CD F1 BF              CALL 0BFF1h         ; print B characters from (HL) at column E, row D
010B  CD FD BC              CALL 0BCFDh         ; wait for a key (its key value comes back in A)
010E  C9                    RET                 ; back past the start: the run ends
010F  48 45 4C 4C 4F TEXT:  DB   "HELLO"
