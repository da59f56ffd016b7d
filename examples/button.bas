' A button on pin 7 that pulls the pin high when pressed. BUTTON
' debounces it and repeats while it is held: the first press counts at
' once, the next after 20 polls, then one every 10 polls. Each press
' toggles the LED on pin 0. In brimo's Module window (Alt-M) choose pin 7
' (Left) and press Space: one press, counted once. The key 7 flips the
' pin and holds the button down, so that it repeats, until flipped back.
' run: --pin 7=1 --seconds 1
' exit: 4
SYMBOL presses = B3

poll:
  BUTTON 7, 1, 20, 10, B2, 1, pressed
  PAUSE 10
  GOTO poll
pressed:
  TOGGLE 0
  presses = presses + 1
  DEBUG #presses, #PIN0, CR
  GOTO poll
