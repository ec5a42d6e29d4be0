; eeprog: the flash EEPROM programming routine the "Program EEPROM .." command loads into
; the on-chip RAM at 0x80000 and calls through background mode. Assembled into eeprog.s19
; at build time by korb16-asm.
;
; Calls: the host writes PK:PC = 8:entry with the pointer-write command, which shows the
; program counter 6 bytes ahead, so execution starts 6 bytes before each entry:
;   0x80006 protect    -> runs from 0x80000
;   0x8000A unprotect  -> runs from 0x80004
;   0x8000E program    -> runs from 0x80008
; SK:SP = 8:FFFE. Each call ends with BGND, back in background mode.
; Parameters (bank 8): 0x801F8 buffer start (low 16 bits), 0x801FA buffer end (exclusive),
; 0x801FC target address bits 31-16, 0x801FE bits 15-0. Data buffer 0x80200-0x803FF.
;
; The flash control block is at 0xFF820: FEEMCR +0 (STOP bit 15, PROT bit 3), FEECTL +8
; with VFPE 8, ERAS 4, LAT 2, ENPE 1 in its low byte (+9). A byte is programmed by latching
; it (LAT, then a write to the array), switching on VFPE and giving ENPE pulses until it
; reads back as wanted (the margin read), then as many pulses again for margin. Bytes that
; already hold their value are skipped; a byte that does not program within 50 pulses is
; left for the host's verification to report.

PARBUF  EQU $01F8
PAREND  EQU $01FA
PARHI   EQU $01FC
PARLO   EQU $01FE
PCOUNT  EQU $01F0
MCOUNT  EQU $01F1

        ORG $80000
        LBRA PROTECT
        LBRA UNPROT
        LBRA PROGRAM

; Protect: set PROT in FEEMCR.
PROTECT: LDAB #F
        TBZK
        LDZ #F820
        LDD 0,Z
        ORD #0008
        STD 0,Z
        CLR 9,Z
        BGND

; Unprotect: array on (STOP clear), PROT clear, control register idle.
UNPROT: LDAB #F
        TBZK
        LDZ #F820
        LDD 0,Z
        ANDD #7FF7
        STD 0,Z
        CLR 9,Z
        BGND

; Program the buffer [X, end) into the flash from the target address on.
PROGRAM: LDAB #8
        TBEK
        TBXK
        LDAB #F
        TBZK
        LDZ #F820
        LDX PARBUF
        LDAB PARHI+1
        TBYK
        LDY PARLO
NEXT:   CPX PAREND
        LBCC DONE
        LDAB 0,X
        CMPB 0,Y
        LBEQ STEP
        LDAA #2
        STAA 9,Z
        STAB 0,Y
        LDAA #A
        STAA 9,Z
        CLR PCOUNT
PULSE:  LDAA #B
        STAA 9,Z
        LDE #50
DELAY1: ADDE #-1
        BNE DELAY1
        LDAA #A
        STAA 9,Z
        INC PCOUNT
        LDAA PCOUNT
        CMPA #32
        BCC ENDB
        LDAB 0,X
        CMPB 0,Y
        BNE PULSE
        LDAA PCOUNT
        STAA MCOUNT
MARGIN: LDAA #B
        STAA 9,Z
        LDE #50
DELAY2: ADDE #-1
        BNE DELAY2
        LDAA #A
        STAA 9,Z
        DEC MCOUNT
        BNE MARGIN
ENDB:   CLR 9,Z
STEP:   AIX #1
        AIY #1
        LBRA NEXT
DONE:   CLR 9,Z
        BGND
