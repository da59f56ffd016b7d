' A button on pin 7 that pulls the pin low when pressed. BUTTON
' debounces it and repeats while it is held: the first press counts at
' once, the next after 20 polls, then one every 10 polls. Each press
' toggles the LED on pin 0. In brimo's Module window (Alt-M) the key 7
' flips pin 7: at 1 the button is up, at 0 it is pressed (the inputs
' start at 0, so it starts held down).
' run: --pin 7=0 --seconds 1
' exit: 4
SYMBOL presses = B3

poll:
  BUTTON 7, 0, 20, 10, B2, 1, pressed
  PAUSE 10
  GOTO poll
pressed:
  TOGGLE 0
  presses = presses + 1
  DEBUG #presses, #PIN0, CR
  GOTO poll
