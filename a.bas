BRANCH B0, (l2, l1, l2)
l1: SERIN 0, N2400, ("ab", 5), #B0, B1
SERIN 1, 3, #W0, B2
SERIN 1, 3, ("x")
l2: SOUND 1, (100, 10, 50, 20, B0, W1)
FOR B3 = 10 TO 0 STEP -2: DEBUG B3, #$B3, CR, "x:", #@B3: NEXT
FOR W2 = B0 TO W1 STEP B1
DEBUG %W2, @B0, "$", #W2
NEXT W2
EEPROM 3, ("hello", 0, 255)
EEPROM (1,2)
W1 = -B0 // 3 ** 2
W1 =- W1
W1 = W1 MAX 3 MIN 2 &/ 1 |/ 2 ^/ 3
IF B0 < 5 AND B1 > 2 OR B2 = 0 THEN l1
GOSUB l3
l3: RETURN
