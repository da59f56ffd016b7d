' A pot reading: the potentiometer on pin 2, read with three scales.
' POT gives the raw reading times the scale, divided by 256, at most 255.
' run: --pot 2=600
POT 2, 100, B0
POT 2, 255, B1
POT 2, 50, B2
DEBUG B0, B1, B2
END
