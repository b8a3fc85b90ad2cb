' The engine's memory limit: a script that doubles a string without end stops with "Out of memory"
' (error 7) at the limit, and On Error Resume Next does not hide it.
' tvscript-memory-mb: 16
On Error Resume Next
s = "0123456789"
n = 0
Do
    s = s & s : n = n + 1                      ' expect runtime error: Out of memory
Loop
