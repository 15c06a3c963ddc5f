; Start-up of the C examples: loaded at 0100h and started there. It keeps the caller's stack
; pointer, takes a stack of its own, copies the initialised data into place, clears the other
; data, runs main and returns to the caller (the monitor, or the end of a program run).
        .module crt0
        .globl  _main
        .globl  l__INITIALIZER, s__INITIALIZER, s__INITIALIZED
        .globl  l__DATA, s__DATA

        .area   _HEADER (ABS)
        .org    0x0100
start:
        ld      (caller_sp), sp
        ld      sp, #stack_top
        ld      bc, #l__INITIALIZER ; the initialised data, from its image behind the code
        ld      a, b
        or      a, c
        jr      z, 1$
        ld      de, #s__INITIALIZED
        ld      hl, #s__INITIALIZER
        ldir
1$:     ld      bc, #l__DATA        ; the other data starts as zeros
        ld      a, b
        or      a, c
        jr      z, 2$
        ld      hl, #s__DATA
        ld      (hl), #0
        dec     bc
        ld      a, b
        or      a, c
        jr      z, 2$
        ld      d, h
        ld      e, l
        inc     de
        ldir
2$:     call    gsinit
        call    _main
        ld      sp, (caller_sp)
        ret

        ; The areas in the order they lie in memory: code and the data's image first, then the
        ; data, then what the start-up keeps for itself.
        .area   _HOME
        .area   _CODE
        .area   _INITIALIZER
        .area   _GSINIT
        .area   _GSFINAL
        .area   _DATA
        .area   _INITIALIZED
        .area   _BSEG
        .area   _BSS
        .area   _HEAP
        .area   _STARTUP

        .area   _GSINIT
gsinit::
        .area   _GSFINAL
        ret

        .area   _STARTUP
caller_sp:
        .ds     2
        .ds     256
stack_top:
