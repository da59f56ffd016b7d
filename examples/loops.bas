' FOR/NEXT and GOSUB: an outer loop counts up, an inner one counts down
' by two, and a subroutine adds up what the inner loop counts.
FOR B0 = 1 TO 3
  FOR B1 = 10 TO 6 STEP -2
    GOSUB add
  NEXT
NEXT
DEBUG CR, W2
END

add:
  W2 = W2 + B1
  DEBUG #B1
  RETURN
