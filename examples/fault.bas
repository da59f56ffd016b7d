' A fault: the program falls into its subroutine after the GOSUB has
' returned, so the RETURN at the end has no GOSUB to go back to, and the
' module stops there. brimo says where ("RETURN without GOSUB at line
' 12"), and brimoc run exits with status 3.
' run: --seconds 1
' exit: 3
B0 = 5
GOSUB show
B0 = B0 + 1
show:
  DEBUG B0
  RETURN
