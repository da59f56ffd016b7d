' A pot reading: the potentiometer on pin 2, read with three scales
' every 0.61 s (PAUSE 500, and DEBUG's record holds the module 111 ms).
' POT gives the raw reading times the scale, divided by 256, at most 255.
' In brimo's Module window (Alt-M) choose pin 2 and turn its pot.
' run: --pot 2=600 --seconds 1
' exit: 4
again:
  POT 2, 100, B0
  POT 2, 255, B1
  POT 2, 50, B2
  DEBUG CLS, B0, B1, B2
  PAUSE 500
  GOTO again
