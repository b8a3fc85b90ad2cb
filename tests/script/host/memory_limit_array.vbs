' An array too large for the memory limit is refused before it is made.
' tvscript-memory-mb: 16
Dim small(1000) : small(1000) = "fits"
WScript.Echo small(1000)                       ' expect: fits
ReDim big(10000000)                            ' expect runtime error: Out of memory
