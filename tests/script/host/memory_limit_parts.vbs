' Memory the script keeps in many values counts too: strings kept in an array, arrays of arrays.
' tvscript-memory-mb: 16
Dim parts()
ReDim parts(1000)
For i = 0 To 1000
    parts(i) = Space(100000)                   ' expect runtime error: Out of memory
Next
