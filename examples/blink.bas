' A blinking pin: the LED on pin 0 goes on and off five times, and
' each time DEBUG shows the count and the pin.
SYMBOL count = B2
SYMBOL led = 0

FOR count = 1 TO 5
  HIGH led
  PAUSE 200
  DEBUG count, PIN0
  LOW led
  PAUSE 200
  DEBUG #PIN0, CR
NEXT
END
