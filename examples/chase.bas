' A chaser: the LEDs on pins 0 to 7 should light one after the other.
' run: --seconds 2
' exit: 4
SYMBOL led = B2
again:
  FOR led = 1 TO 8
    HIGH led
    PAUSE 200
    LOW led
  NEXT
  DEBUG #led
  GOTO again
