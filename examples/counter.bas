' A counter shown with DEBUG in every format: decimal, hexadecimal,
' binary and as a character, with and without the variable's name.
W1 = 64
FOR B0 = 1 TO 3
  W1 = W1 + 1
  DEBUG B0, $W1, %B2, @B2
  DEBUG #B2, #$B2, #%B2, #@B2, CR
NEXT
END
