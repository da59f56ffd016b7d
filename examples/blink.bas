' A blinking pin: the LED on pin 0 goes on and off, 311 ms each way:
' PAUSE 200, then DEBUG shows the count and the pin, its record holding
' the module 111 ms. In brimo the Module window (Alt-M) shows the lamp.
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
