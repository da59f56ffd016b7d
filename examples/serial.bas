' Serial in and out: SEROUT greets on pin 1, then SERIN waits for a
' number in decimal, and SEROUT answers with twice its value, again and
' again. In brimo's Module window (Alt-M) the SEROUT text shows, and S
' types text for SERIN.
' run: --serin 21 --seconds 1
' exit: 5
SEROUT 1, N2400, ("Type a number", 13, 10)
again:
  SERIN 1, N2400, #W0
  W1 = W0 * 2
  SEROUT 1, N2400, (#W0, " times 2 is ", #W1, 13, 10)
  DEBUG W0, W1
  GOTO again
