' EEPROM data read back: the EEPROM directive stores a text with the
' program, READ takes it out byte by byte, WRITE changes a byte.
EEPROM 0, ("Brimo", 0)
EEPROM 10, (1, 2, 3)

B1 = 0
again:
  READ B1, B0
  IF B0 = 0 THEN done
  DEBUG #@B0
  B1 = B1 + 1
  GOTO again
done:
  READ 11, B2
  WRITE 11, 20
  READ 11, B3
  DEBUG CR, B2, B3
  END
