' A blinking pin: the LED on pin 0 goes on and off, 200 ms each way,
' and each time DEBUG shows the count and the pin. In brimo the Module
' window (Alt-M) shows the LED's lamp blink.
' run: --seconds 3
' exit: 4
SYMBOL count = B2
SYMBOL led = 0

again:
  count = count + 1
  HIGH led
  PAUSE 200
  DEBUG count, PIN0
  LOW led
  PAUSE 200
  DEBUG #PIN0, CR
  GOTO again
